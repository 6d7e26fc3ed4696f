# Fault injection: the relay that cuts database connections at chosen statements.
velmora_add_test(NAME tst_fault_proxy SOURCES tst_fault_proxy.cpp LABELS mariadb)
