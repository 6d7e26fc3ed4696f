# The main window: its frame, navigation and rate board, the rules they compute, the counter
# inside it, the staff page.
velmora_add_test(NAME tst_window_rules SOURCES tst_window_rules.cpp LAYER domain)
velmora_add_test(NAME tst_main_window SOURCES tst_main_window.cpp)
velmora_add_test(NAME tst_counter_window SOURCES tst_counter_window.cpp)
velmora_add_test(NAME tst_staff SOURCES tst_staff.cpp)
