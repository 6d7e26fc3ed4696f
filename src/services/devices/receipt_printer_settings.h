#pragma once

#include <QString>

class QSettings;

// The workstation's receipt printer, kept in QSettings under "devices/receipt". An empty
// connection means no receipt printer: receipts go through the print dialog as before.
struct ReceiptPrinterSettings {
    QString connection; // see PrinterConnection
    int code_page = 13; // ESC t number of PC857 (escpos::DEFAULT_CODE_PAGE)
    int width_mm = 80;  // 58 or 80
    bool open_drawer = false;

    bool configured() const { return !connection.trimmed().isEmpty(); }

    static ReceiptPrinterSettings load(QSettings& settings);
    void save(QSettings& settings) const;
    // The same from and to the workstation's own settings (devices::workstation_settings()).
    static ReceiptPrinterSettings load();
    void save() const;
};
