velmora_add_test(NAME tst_shell SOURCES tst_shell.cpp)
velmora_add_test(NAME tst_login SOURCES tst_login.cpp scripted_http_server.h)
velmora_add_test(NAME tst_startup SOURCES tst_startup.cpp LABELS mariadb)
velmora_add_test(NAME tst_look SOURCES tst_look.cpp)
