# The shop's printers: ESC/POS receipts, ZPL/TSPL tags, the raw sender, the printer settings.
velmora_add_test(NAME tst_escpos_receipt SOURCES tst_escpos_receipt.cpp tst_print_support.h
  LAYER domain)
velmora_add_test(NAME tst_tag_language SOURCES tst_tag_language.cpp tst_print_support.h
  LAYER domain)
velmora_add_test(NAME tst_raw_printer SOURCES tst_raw_printer.cpp tst_print_support.h
  LAYER services)
velmora_add_test(NAME tst_device_printing SOURCES tst_device_printing.cpp tst_print_support.h
  tst_pos_fixture.h tst_stock_fixture.h
  LIBS Qt6::PrintSupport
  LABELS mariadb)
velmora_add_test(NAME tst_printer_settings_panel SOURCES tst_printer_settings_panel.cpp
  tst_print_support.h)
