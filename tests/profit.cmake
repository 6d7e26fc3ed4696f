# The profit each sale line stores and the cart priced again at the current rates: the rule
# on its own, then counter checkouts read back with plain SQL on SQLite and MariaDB.
velmora_add_test(NAME tst_line_profit SOURCES tst_line_profit.cpp LAYER domain)
velmora_add_test(NAME tst_profit_checkout SOURCES tst_profit_checkout.cpp tst_pos_fixture.h
  LABELS mariadb)
velmora_add_test(NAME tst_reprice SOURCES tst_reprice.cpp tst_pos_fixture.h LABELS mariadb)
