# The stock page: its pure rules, the labels (read back by zbarimg and pdftoppm), stored
# date-times, the list and the entry tab on SQLite and MariaDB.
velmora_add_test(NAME tst_stock_rules SOURCES tst_stock_rules.cpp LAYER domain)
velmora_add_test(NAME tst_stock_labels SOURCES tst_stock_labels.cpp tst_stock_oracles.h
  LAYER services LIBS Qt6::Gui)
velmora_add_test(NAME tst_stock_dates SOURCES tst_stock_dates.cpp LAYER database)
velmora_add_test(NAME tst_stock SOURCES tst_stock.cpp tst_stock_fixture.h tst_stock_oracles.h
  LIBS Qt6::PrintSupport LABELS mariadb)
velmora_add_test(NAME tst_stock_list SOURCES tst_stock_list.cpp tst_stock_fixture.h
  tst_stock_oracles.h LIBS Qt6::PrintSupport LABELS mariadb)
velmora_add_test(NAME tst_stock_entry SOURCES tst_stock_entry.cpp tst_stock_fixture.h
  tst_stock_oracles.h LIBS Qt6::PrintSupport LABELS mariadb)
velmora_add_test(NAME tst_stock_entry_numbers SOURCES tst_stock_entry_numbers.cpp
  tst_stock_fixture.h LIBS Qt6::PrintSupport LABELS mariadb)
velmora_add_test(NAME tst_stock_search SOURCES tst_stock_search.cpp tst_stock_fixture.h
  tst_stock_oracles.h LIBS Qt6::PrintSupport LABELS mariadb)
