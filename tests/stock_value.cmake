# The stock's value at live rates and the scrap gold stock: the arithmetic, the scrap's rows
# on SQLite and MariaDB, and the page's figures at each rate tick.
velmora_add_test(NAME tst_stock_value SOURCES tst_stock_value.cpp LAYER domain)
velmora_add_test(NAME tst_scrap_gold SOURCES tst_scrap_gold.cpp LAYER database LABELS mariadb)
velmora_add_test(NAME tst_stock_value_page SOURCES tst_stock_value_page.cpp tst_stock_fixture.h
  LIBS Qt6::PrintSupport LABELS mariadb)
# The scrap gold on a shop's views (made by the stand-in's add-shop).
velmora_add_test(NAME tst_scrap_views SOURCES tst_scrap_views.cpp tst_isolation_fixture.h
  LAYER database LABELS mariadb)
add_dependencies(tst_scrap_views velmora-vendor)
