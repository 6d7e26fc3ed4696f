# Receipts: the price snapshot of a checkout, the printed receipt, the stale-rate guard.
velmora_add_test(NAME tst_receipt_layout SOURCES tst_receipt_layout.cpp LAYER domain)
velmora_add_test(NAME tst_receipt SOURCES tst_receipt.cpp tst_receipt_support.h tst_pos_fixture.h
  LIBS Qt6::PrintSupport
  LABELS mariadb)
velmora_add_test(NAME tst_receipt_lines SOURCES tst_receipt_lines.cpp tst_receipt_support.h
  tst_pos_fixture.h
  LIBS Qt6::PrintSupport
  LABELS mariadb)
