/*
 * Loads and saves the tag printer's section. A load begins with the member defaults and falls back
 * to them, or to ZPL for the language, wherever a stored value is unreadable or out of range,
 * while a save writes the fields without range checks.
 */
#include "services/devices/tag_printer_settings.h"

#include "services/devices/workstation_settings.h"

#include <QSettings>

namespace {

// Both bounds are accepted: 5 and 200 pass, while 4.9, 250 or a text that is no number gives the
// fallback.
double size_or(const QVariant& v, double fallback) {
    bool ok = false;
    const double mm = v.toDouble(&ok);
    return ok && mm >= 5.0 && mm <= 200.0 ? mm : fallback;
}

} // namespace

TagPrinterSettings TagPrinterSettings::load(QSettings& s) {
    TagPrinterSettings t;
    s.beginGroup(QStringLiteral("devices/tag"));
    t.connection = s.value(QStringLiteral("connection")).toString().trimmed();
    t.language = tag_language::language_from_text(s.value(QStringLiteral("language")).toString())
                     .value_or(tag_language::Language::Zpl);
    t.width_mm = size_or(s.value(QStringLiteral("width_mm")), t.width_mm);
    t.height_mm = size_or(s.value(QStringLiteral("height_mm")), t.height_mm);
    // A missing key gives the default 203; a text that is no number converts to 0, which the range
    // check rejects, so 203 stays as well.
    const int dpi = s.value(QStringLiteral("dpi"), t.dpi).toInt();
    if (dpi >= 100 && dpi <= 600) t.dpi = dpi;
    s.endGroup();
    return t;
}

void TagPrinterSettings::save(QSettings& s) const {
    s.beginGroup(QStringLiteral("devices/tag"));
    s.setValue(QStringLiteral("connection"), connection.trimmed());
    s.setValue(QStringLiteral("language"), tag_language::language_text(language));
    s.setValue(QStringLiteral("width_mm"), width_mm);
    s.setValue(QStringLiteral("height_mm"), height_mm);
    s.setValue(QStringLiteral("dpi"), dpi);
    s.endGroup();
    s.sync();
}

TagPrinterSettings TagPrinterSettings::load() {
    return load(*devices::workstation_settings());
}

void TagPrinterSettings::save() const {
    save(*devices::workstation_settings());
}
