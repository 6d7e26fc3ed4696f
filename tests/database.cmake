# Persistence: URLs, coin catalogue and the retry rule without a server; the data layer and
# the stock-moving writes on SQLite and MariaDB.
velmora_add_test(NAME tst_database_basics SOURCES tst_database_basics.cpp LAYER database)
velmora_add_test(NAME tst_database SOURCES tst_database.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_stock SOURCES tst_database_stock.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_retry SOURCES tst_database_retry.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_rows SOURCES tst_database_rows.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_scope SOURCES tst_database_scope.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_fixture SOURCES tst_fixture.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_once SOURCES tst_database_once.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_hosts SOURCES tst_database_hosts.cpp LAYER database
  LABELS mariadb)
velmora_add_test(NAME tst_database_error_text SOURCES tst_database_error_text.cpp
  tst_database_fixture.h LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_indexes SOURCES tst_database_indexes.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_database_tls SOURCES tst_database_tls.cpp LAYER database
  LABELS mariadb)
