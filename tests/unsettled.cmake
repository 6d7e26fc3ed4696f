# The counter after a checkout whose outcome is unknown: edits, presses with the connection cut
# before the transaction, refused reconnects and an emptied cart, through the fault relay.
velmora_add_test(NAME tst_fault_unsettled SOURCES tst_fault_unsettled.cpp tst_relayed_fixture.h
  LABELS mariadb TIMEOUT 900)
# The same against node 1 of the Galera test cluster.
add_test(NAME tst_fault_unsettled_galera
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/on_galera_node.sh $<TARGET_FILE:tst_fault_unsettled>)
set_tests_properties(tst_fault_unsettled_galera PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR};VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_ALLOW_PLAIN_HTTP=1"
  LABELS "mariadb;galera" SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK galera_cluster)
# The counter page's locked cart after an unknown outcome, on SQLite and MariaDB.
velmora_add_test(NAME tst_pos_unsettled SOURCES tst_pos_unsettled.cpp tst_pos_fixture.h
  tst_relayed_fixture.h LABELS mariadb)
# The customer page's debt after an unknown outcome, through the fault relay.
velmora_add_test(NAME tst_customer_unsettled SOURCES tst_customer_unsettled.cpp
  tst_relayed_fixture.h LABELS mariadb)
# The stock page's entry after an unknown outcome, through the fault relay.
velmora_add_test(NAME tst_stock_unsettled SOURCES tst_stock_unsettled.cpp tst_relayed_fixture.h
  tst_stock_fixture.h tst_stock_oracles.h LIBS Qt6::PrintSupport LABELS mariadb)
