# Fault injection: the relay that cuts database connections at chosen statements.
velmora_add_test(NAME tst_fault_proxy SOURCES tst_fault_proxy.cpp LABELS mariadb)
# The checkout, coin and manual piece with their connection cut at every command, and a
# server that stops answering.
velmora_add_test(NAME tst_fault_checkout SOURCES tst_fault_checkout.cpp tst_fault_fixture.h
  LABELS mariadb TIMEOUT 900)
# Random cuts under four counters; a server of the test's own killed and restarted during
# checkouts, and one configured without strict mode.
velmora_add_test(NAME tst_fault_concurrency SOURCES tst_fault_concurrency.cpp tst_fault_fixture.h
  LABELS mariadb TIMEOUT 900)
