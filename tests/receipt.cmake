# Receipts: the price snapshot of a checkout, the printed receipt, the stale-rate guard.
velmora_add_test(NAME tst_receipt_layout SOURCES tst_receipt_layout.cpp LAYER domain)
velmora_add_test(NAME tst_receipt SOURCES tst_receipt.cpp tst_receipt_support.h tst_pos_fixture.h
  LIBS Qt6::PrintSupport
  LABELS mariadb)
velmora_add_test(NAME tst_receipt_lines SOURCES tst_receipt_lines.cpp tst_receipt_support.h
  tst_pos_fixture.h
  LIBS Qt6::PrintSupport
  LABELS mariadb)
# Who and how of a checkout: the seller's identity number rule; the receipt's content on both
# printers (the painted PDF and the ESC/POS bytes) with the shop's details, payment method,
# customer and seller; the account checkout and the counter's controls on SQLite and MariaDB.
velmora_add_test(NAME tst_tckn SOURCES tst_tckn.cpp LAYER domain)
velmora_add_test(NAME tst_receipt_content SOURCES tst_receipt_content.cpp tst_receipt_support.h
  tst_print_support.h
  LIBS Qt6::PrintSupport)
velmora_add_test(NAME tst_checkout_party SOURCES tst_checkout_party.cpp tst_pos_fixture.h
  tst_receipt_support.h
  LIBS Qt6::PrintSupport
  LABELS mariadb)
velmora_add_test(NAME tst_shop_details_panel SOURCES tst_shop_details_panel.cpp)
