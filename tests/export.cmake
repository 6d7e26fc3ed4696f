# The reports' exports: the writers, the export worker on SQLite and MariaDB read back by
# Python's csv module, openpyxl and pdftotext, and the export button of the reports page.
velmora_add_test(NAME tst_report_export SOURCES tst_report_export.cpp tst_report_export_fixture.h
  tst_export_support.h tst_report_fixture.h LABELS mariadb)
velmora_add_test(NAME tst_report_export_page SOURCES tst_report_export_page.cpp
  tst_report_export_fixture.h tst_export_support.h tst_report_fixture.h LABELS mariadb)
