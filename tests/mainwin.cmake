velmora_add_test(NAME tst_window_rules SOURCES tst_window_rules.cpp)
    velmora_add_test(NAME tst_main_window SOURCES tst_main_window.cpp)
        velmora_add_test(NAME tst_staff SOURCES tst_staff.cpp)
