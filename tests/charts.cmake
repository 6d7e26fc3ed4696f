# Report charts: their scales and texts, the day-by-day reads on SQLite and MariaDB, and the
# charts on the reports page.
velmora_add_test(NAME tst_chart_scale SOURCES tst_chart_scale.cpp LAYER domain)
velmora_add_test(NAME tst_report_series SOURCES tst_report_series.cpp tst_report_fixture.h
  LABELS mariadb)
velmora_add_test(NAME tst_report_charts SOURCES tst_report_charts.cpp tst_report_fixture.h
  LIBS Qt6::Charts LABELS mariadb)
