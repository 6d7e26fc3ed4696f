# Customer accounts: the pure rules (phone, balances, name folding), the data layer and the
# page on SQLite and MariaDB, and the two dialogs.
velmora_add_test(NAME tst_customer_rules SOURCES tst_customer_rules.cpp)
velmora_add_test(NAME tst_customer_queries SOURCES tst_customer_queries.cpp tst_database_fixture.h
  LABELS mariadb)
velmora_add_test(NAME tst_customer_window SOURCES tst_customer_window.cpp
  tst_database_fixture.h LABELS mariadb)
velmora_add_test(NAME tst_customer_dialogs SOURCES tst_customer_dialogs.cpp)
