# Shops isolated by the server: accounts, schemas of views and grants made by the stand-in's
# add-shop, on the test MariaDB and on the Galera test cluster (node 1 for the set-up).
velmora_add_test(NAME tst_shop_isolation SOURCES tst_shop_isolation.cpp tst_isolation_fixture.h
  LAYER database LABELS mariadb galera)
add_dependencies(tst_shop_isolation velmora-vendor)
set_tests_properties(tst_shop_isolation PROPERTIES RESOURCE_LOCK galera_cluster)
# The desk's operations on a shop's views, the views' use of the shared indexes, the views
# refreshed by a later run, and what add-shop refuses.
velmora_add_test(NAME tst_shop_views SOURCES tst_shop_views.cpp tst_isolation_fixture.h
  LAYER database LABELS mariadb galera)
add_dependencies(tst_shop_views velmora-vendor)
set_tests_properties(tst_shop_views PROPERTIES RESOURCE_LOCK galera_cluster)
# A checkout on account by a shop on its views.
velmora_add_test(NAME tst_account_views SOURCES tst_account_views.cpp tst_isolation_fixture.h
  LAYER database LABELS mariadb)
add_dependencies(tst_account_views velmora-vendor)
