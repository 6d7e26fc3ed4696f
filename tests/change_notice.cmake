# The change notice after commit and the pages that follow it, on SQLite and MariaDB.
velmora_add_test(NAME tst_change_notice SOURCES tst_change_notice.cpp LABELS mariadb)
