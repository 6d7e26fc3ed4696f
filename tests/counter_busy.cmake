# The counter's database work off the UI thread: the window keeps repainting and the cart stays
# locked while the server is stalled at each statement of a checkout, a scan lookup and a coin
# press; a stall past the time limits is reported with the cart kept.
velmora_add_test(NAME tst_counter_busy SOURCES tst_counter_busy.cpp tst_fault_fixture.h
  tst_pos_fixture.h tst_counter_wait.h LABELS mariadb TIMEOUT 900)
