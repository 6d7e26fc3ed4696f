# Customer accounts: the pure rules (phone, balances, name folding), the data layer and the
# page on SQLite and MariaDB, and the two dialogs.
velmora_add_test(NAME tst_customer_rules SOURCES tst_customer_rules.cpp LAYER domain)
velmora_add_test(NAME tst_customer_queries SOURCES tst_customer_queries.cpp LAYER database
  LABELS mariadb)
velmora_add_test(NAME tst_customer_window SOURCES tst_customer_window.cpp LABELS mariadb)
velmora_add_test(NAME tst_customer_dialogs SOURCES tst_customer_dialogs.cpp)
# The list a page at a time: the same rows, order and count as the full read, on both.
velmora_add_test(NAME tst_customer_pages SOURCES tst_customer_pages.cpp LAYER database
  LABELS mariadb)
velmora_add_test(NAME tst_customer_list_view SOURCES tst_customer_list_view.cpp LABELS mariadb)
