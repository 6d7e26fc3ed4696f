# Reports: the report arithmetic and page rules, the report worker on SQLite and MariaDB, and
# the reports page.
velmora_add_test(NAME tst_report_rules SOURCES tst_report_rules.cpp LAYER domain)
velmora_add_test(NAME tst_report_worker SOURCES tst_report_worker.cpp tst_report_fixture.h
  LABELS mariadb)
velmora_add_test(NAME tst_report_window SOURCES tst_report_window.cpp tst_report_fixture.h
  LABELS mariadb)
# The per-day totals of the stock changes against the rows they sum, on SQLite and MariaDB.
velmora_add_test(NAME tst_stock_day_totals SOURCES tst_stock_day_totals.cpp tst_report_fixture.h
  LABELS mariadb)
