# The shop's books: the stock journal with the past figures read from it, on SQLite and
# MariaDB, and again against node 1 of the Galera test cluster.
velmora_add_test(NAME tst_stock_journal SOURCES tst_stock_journal.cpp tst_report_fixture.h
  LABELS mariadb)
add_test(NAME tst_stock_journal_galera
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/on_galera_node.sh $<TARGET_FILE:tst_stock_journal>)
set_tests_properties(tst_stock_journal_galera PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR};VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  LABELS "mariadb;galera" SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK galera_cluster)
# Returns of stored transactions and corrections of ledger lines, through the data layer and
# the reports page.
velmora_add_test(NAME tst_returns SOURCES tst_returns.cpp tst_report_fixture.h LABELS mariadb)
