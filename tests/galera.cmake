# The three-node Galera cluster that scripts/test starts: counters as processes of their own,
# one per node. The tests kill and restart nodes, so they never run beside each other.
velmora_add_test(NAME tst_galera SOURCES tst_galera.cpp LAYER database LABELS mariadb galera
  TIMEOUT 900)
add_dependencies(tst_galera velmora_counter)
set_tests_properties(tst_galera PROPERTIES RESOURCE_LOCK galera_cluster)
