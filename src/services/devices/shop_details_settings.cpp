/*
 * Reads and writes four receipt details in one settings group, tidying the texts in both
 * directions, so that a value edited directly in the store loads in the same form as a saved one.
 * The overloads without a store pass the workstation's own to the other two.
 */
#include "services/devices/shop_details_settings.h"

#include "services/devices/workstation_settings.h"

#include <QSettings>

namespace shop_details_settings {

namespace {

// Trailing blanks and blank lines of a pasted address would print as empty rows.
QString cleaned(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ShopDetails load(QSettings& s) {
    ShopDetails d;
    s.beginGroup(QStringLiteral("shop"));
    d.address = cleaned(s.value(QStringLiteral("address")).toString());
    d.phone = s.value(QStringLiteral("phone")).toString().trimmed();
    d.tax_office = s.value(QStringLiteral("tax_office")).toString().trimmed();
    d.tax_number = s.value(QStringLiteral("tax_number")).toString().trimmed();
    s.endGroup();
    return d;
}

void save(QSettings& s, const ShopDetails& d) {
    s.beginGroup(QStringLiteral("shop"));
    const auto put = [&s](const char* key, const QString& value) {
        // An emptied field goes, so that the receipt prints nothing for it.
        if (value.isEmpty())
            s.remove(QLatin1String(key));
        else
            s.setValue(QLatin1String(key), value);
    };
    // Each value is tidied before put() tests it, so a field holding only blanks counts as emptied
    // and its key is removed.
    put("address", cleaned(d.address));
    put("phone", d.phone.trimmed());
    put("tax_office", d.tax_office.trimmed());
    put("tax_number", d.tax_number.trimmed());
    s.endGroup();
    s.sync();
}

ShopDetails load() {
    return load(*devices::workstation_settings());
}

void save(const ShopDetails& details) {
    save(*devices::workstation_settings(), details);
}

} // namespace shop_details_settings
