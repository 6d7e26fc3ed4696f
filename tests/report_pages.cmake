# The sales and purchase reports a page at a time: the paged reads and the sums against the
# full read on SQLite and MariaDB, the items' copies of their sale, and the page's tables.
velmora_add_test(NAME tst_report_pages SOURCES tst_report_pages.cpp tst_report_fixture.h
  LABELS mariadb)
velmora_add_test(NAME tst_report_pages_window SOURCES tst_report_pages_window.cpp
  tst_report_fixture.h LABELS mariadb)
