# The sales counter: pricing rules, the manual product dialog, the page and the checkout.
velmora_add_test(NAME tst_pricing SOURCES tst_pricing.cpp LAYER domain)
velmora_add_test(NAME tst_number_reading SOURCES tst_number_reading.cpp LAYER domain)
velmora_add_test(NAME tst_manual_product_dialog SOURCES tst_manual_product_dialog.cpp)
velmora_add_test(NAME tst_manual_product_numbers SOURCES tst_manual_product_numbers.cpp
  tst_pos_fixture.h LABELS mariadb)
velmora_add_test(NAME tst_pos_cart_model SOURCES tst_pos_cart_model.cpp)
velmora_add_test(NAME tst_pos SOURCES tst_pos.cpp tst_pos_fixture.h LABELS mariadb)
velmora_add_test(NAME tst_pos_checkout SOURCES tst_pos_checkout.cpp tst_pos_fixture.h LABELS mariadb)
velmora_add_test(NAME checkout_concurrency SOURCES tst_checkout_concurrency.cpp LABELS mariadb)
velmora_add_test(NAME tst_pos_focus SOURCES tst_pos_focus.cpp tst_pos_fixture.h LABELS mariadb)
