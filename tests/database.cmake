# Persistence: URLs, coin catalogue and the retry rule without a server.
velmora_add_test(NAME tst_database_basics SOURCES tst_database_basics.cpp)
