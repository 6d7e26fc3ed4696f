# The data generator of the demo shop and the benchmarks, run as a program.
velmora_add_test(NAME tst_demo_data SOURCES tst_demo_data.cpp tst_database_fixture.h
  LAYER database LABELS mariadb)
# The codes are checked against the stock entry's own prefix rule.
velmora_link_layer(tst_demo_data domain)
add_dependencies(tst_demo_data velmora_gen)
