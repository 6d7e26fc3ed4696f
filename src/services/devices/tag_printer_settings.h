#pragma once

#include "domain/tag_language.h"

#include <QString>

class QSettings;

// The workstation's tag printer, kept in QSettings under "devices/tag". An empty connection
// means no tag printer: labels go through the print dialog as before. The size is the tag's
// printable flag (tag_language::TagSize).
struct TagPrinterSettings {
    QString connection; // see PrinterConnection
    tag_language::Language language = tag_language::Language::Zpl;
    double width_mm = 22.0;
    double height_mm = 10.0;
    int dpi = 203;

    bool configured() const { return !connection.trimmed().isEmpty(); }
    tag_language::TagSize size() const { return {width_mm, height_mm, dpi}; }

    static TagPrinterSettings load(QSettings& settings);
    void save(QSettings& settings) const;
    static TagPrinterSettings load();
    void save() const;
};
