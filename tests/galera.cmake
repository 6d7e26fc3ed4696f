# The three-node Galera cluster that scripts/test starts: counters as processes of their own,
# one per node. The tests kill and restart nodes, so they never run beside each other.
velmora_add_test(NAME tst_galera SOURCES tst_galera.cpp LAYER database LABELS mariadb galera
  TIMEOUT 900)
add_dependencies(tst_galera velmora_counter)
set_tests_properties(tst_galera PROPERTIES RESOURCE_LOCK galera_cluster SKIP_RETURN_CODE 77)
# The fault relay's matrix (every command of a checkout cut, a stalled server, coin and manual
# piece) against node 1 of the cluster: the same test, pointed at that node.
add_test(NAME tst_fault_checkout_galera
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/on_galera_node.sh $<TARGET_FILE:tst_fault_checkout>)
set_tests_properties(tst_fault_checkout_galera PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR};VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_ALLOW_PLAIN_HTTP=1"
  LABELS "mariadb;galera" SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK galera_cluster)
