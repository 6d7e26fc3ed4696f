/*
 * Reads and writes the receipt printer's settings as one QSettings group. Loading replaces
 * unusable values with defaults, so callers get a width of 58 or 80 and a code page that fits in
 * one byte.
 */
#include "services/devices/receipt_printer_settings.h"

#include "services/devices/workstation_settings.h"

#include <QSettings>

ReceiptPrinterSettings ReceiptPrinterSettings::load(QSettings& s) {
    ReceiptPrinterSettings r;
    s.beginGroup(QStringLiteral("devices/receipt"));
    r.connection = s.value(QStringLiteral("connection")).toString().trimmed();
    bool ok = false;
    const int page = s.value(QStringLiteral("code_page"), r.code_page).toInt(&ok);
    // Text that is no number, or a number such as 300, leaves the default of 13.
    if (ok && page >= 0 && page <= 255) r.code_page = page;
    // Anything but 58 counts as 80, in save() too.
    r.width_mm = s.value(QStringLiteral("width_mm"), r.width_mm).toInt() == 58 ? 58 : 80;
    r.open_drawer = s.value(QStringLiteral("open_drawer"), false).toBool();
    s.endGroup();
    return r;
}

void ReceiptPrinterSettings::save(QSettings& s) const {
    s.beginGroup(QStringLiteral("devices/receipt"));
    s.setValue(QStringLiteral("connection"), connection.trimmed());
    s.setValue(QStringLiteral("code_page"), code_page);
    s.setValue(QStringLiteral("width_mm"), width_mm == 58 ? 58 : 80);
    s.setValue(QStringLiteral("open_drawer"), open_drawer);
    s.endGroup();
    // Writes the values out now instead of at some later turn of the event loop.
    s.sync();
}

ReceiptPrinterSettings ReceiptPrinterSettings::load() {
    return load(*devices::workstation_settings());
}

void ReceiptPrinterSettings::save() const {
    save(*devices::workstation_settings());
}
