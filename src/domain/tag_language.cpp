/*
 * Builds the bytes that print one tag, in either of two printer languages. placement() works out
 * every position in dots from the flag size and the barcode length, and zpl() and tspl() both draw
 * from it, so a tag has the same layout in both. Names are cut to the fitting length before they
 * are escaped, so that an escape sequence is never split. tag_bytes() picks the language, and
 * status_request() must be given the same one.
 */
#include "domain/tag_language.h"

#include "domain/label_layout.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace tag_language {

namespace {

// Modules of a Code 128 symbol in code set B: start, one per character, check, stop (13).
int code128_modules(const QString& code) {
    // Start and check take 11 modules each, like a character. An eight-character code needs 11 x
    // 10 + 13 = 123 modules.
    return 11 * (static_cast<int>(code.toUcs4().size()) + 2) + 13;
}

// ^FH field data: the three characters ZPL reads as commands or as the hex mark, as hex.
QByteArray zpl_field(const QString& text) {
    QByteArray out;
    // Works on UTF-8 bytes. The unsigned casts matter where char is signed: bytes of Turkish
    // letters would be negative and pass for control characters.
    for (const char c : text.toUtf8()) {
        // The underscore must be escaped too, because ^FH makes it the hex mark: "A_B" is sent as
        // "A_5FB".
        if (c == '^' || c == '~' || c == '_')
            out += '_' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper();
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out;
}

// A TSPL string: a double quote is written \["], control characters become spaces.
QByteArray tspl_string(const QString& text) {
    // The enclosing quotes are part of the result, so callers add none.
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        if (c == '"')
            out += "\\[\"]";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + '"';
}

QByteArray num(double v) {
    return QByteArray::number(v, 'f', 1);
}

} // namespace

QString language_text(Language language) {
    return language == Language::Tspl ? QStringLiteral("tspl") : QStringLiteral("zpl");
}

std::optional<Language> language_from_text(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("zpl")) return Language::Zpl;
    if (t == QLatin1String("tspl")) return Language::Tspl;
    return std::nullopt;
}

int TagSize::dots(double mm) const {
    // At 203 dpi, 22 mm is 175.8 and gives 176 dots; 10 mm is 79.9 and gives 80.
    return static_cast<int>(std::lround(mm * dpi / 25.4));
}

int TagSize::width_dots() const {
    return dots(width_mm);
}

int TagSize::height_dots() const {
    return dots(height_mm);
}

TagPlacement placement(const TagContent& content, const TagSize& size) {
    TagPlacement p;
    const int width = size.width_dots();
    const int height = size.height_dots();
    p.margin = std::max(2, size.dots(0.8));
    // Two text lines take about 45 % of the height, the symbol the rest.
    p.text_height = std::max(8, height * 2 / 9);
    // On the default flag of 176 x 80 dots the text height is 17, so the name starts at 2, the
    // details at 20 and the symbol at 39.
    p.name_y = std::max(1, size.dots(0.3));
    p.detail_y = p.name_y + p.text_height + 1;
    p.symbol_y = p.detail_y + p.text_height + std::max(1, size.dots(0.3));
    // What is left below the text, less a bottom gap: 80 - 39 - 3 = 38 dots. The floor of 8 keeps
    // the height positive on a very low flag.
    p.symbol_height = std::max(8, height - p.symbol_y - std::max(1, size.dots(0.4)));
    // A font of this height is about 55 % as wide as it is high.
    p.name_chars = std::max(1, (width - 2 * p.margin) * 100 / (p.text_height * 55));
    // With 123 modules on 176 dots, 176 / 143 gives bars of one dot; a second dot would need a
    // flag of 286.
    const int modules = code128_modules(content.barcode);
    // Room for the quiet zones (10 modules each side) comes before wider bars.
    p.module = std::clamp(width / std::max(1, modules + 20), 1, 4);
    // Centres the symbol: (176 - 123) / 2 = 26. One wider than the flag starts at the left edge,
    // not at a negative position.
    p.symbol_x = std::max(0, (width - p.module * modules) / 2);
    return p;
}

QString detail_line(const TagContent& content) {
    return content.purity.isEmpty() ? content.weight
                                    : QStringLiteral("%1 %2").arg(content.weight, content.purity);
}

QByteArray zpl(const TagContent& content, const TagSize& size) {
    const TagPlacement p = placement(content, size);
    const QByteArray h = QByteArray::number(p.text_height);
    // The same 55 % as in placement(); if only one changes, name_chars no longer fits the printed
    // width.
    const QByteArray w = QByteArray::number(p.text_height * 55 / 100);
    QByteArray out;
    // ^CI28 has to come before the fields, or their UTF-8 bytes are read in another character set.
    out += "^XA\n^CI28\n";
    out += "^PW" + QByteArray::number(size.width_dots()) + "\n";
    out += "^LL" + QByteArray::number(size.height_dots()) + "\n";
    out += "^LH0,0\n";
    out += "^FO" + QByteArray::number(p.margin) + ',' + QByteArray::number(p.name_y) + "^A0N," + h +
           ',' + w + "^FH_^FD" + zpl_field(first_characters(content.name, p.name_chars)) + "^FS\n";
    out += "^FO" + QByteArray::number(p.margin) + ',' + QByteArray::number(p.detail_y) + "^A0N," +
           h + ',' + w + "^FH_^FD" + zpl_field(detail_line(content)) + "^FS\n";
    // ^BY sets the bar width for the ^BC that follows. The first N leaves out the readable text,
    // for which the layout keeps no room.
    out += "^FO" + QByteArray::number(p.symbol_x) + ',' + QByteArray::number(p.symbol_y) + "^BY" +
           QByteArray::number(p.module) + "^BCN," + QByteArray::number(p.symbol_height) +
           ",N,N,N^FH_^FD" + zpl_field(content.barcode) + "^FS\n";
    out += "^PQ1\n^XZ\n";
    return out;
}

QByteArray tspl(const TagContent& content, const TagSize& size) {
    const TagPlacement p = placement(content, size);
    // Font "1" is 8 x 12 dots; scaled up when the flag is taller than the usual one.
    const int scale = std::max(1, p.text_height / 12);
    QByteArray out;
    out += "SIZE " + num(size.width_mm) + " mm," + num(size.height_mm) + " mm\r\n";
    out += "GAP 2.0 mm,0.0 mm\r\n";
    out += "DIRECTION 1\r\n";
    out += "CODEPAGE UTF-8\r\n";
    // CLS empties the image buffer, so it must stand before the first TEXT and after SIZE.
    out += "CLS\r\n";
    const QByteArray s = QByteArray::number(scale);
    out += "TEXT " + QByteArray::number(p.margin) + ',' + QByteArray::number(p.name_y) +
           ",\"1\",0," + s + ',' + s + ',' +
           tspl_string(first_characters(content.name, p.name_chars)) + "\r\n";
    out += "TEXT " + QByteArray::number(p.margin) + ',' + QByteArray::number(p.detail_y) +
           ",\"1\",0," + s + ',' + s + ',' + tspl_string(detail_line(content)) + "\r\n";
    out += "BARCODE " + QByteArray::number(p.symbol_x) + ',' + QByteArray::number(p.symbol_y) +
           ",\"128\"," + QByteArray::number(p.symbol_height) + ",0,0," +
           QByteArray::number(p.module) + ',' + QByteArray::number(p.module) + ',' +
           tspl_string(content.barcode) + "\r\n";
    out += "PRINT 1,1\r\n";
    return out;
}

QByteArray tag_bytes(Language language, const TagContent& content, const TagSize& size) {
    return language == Language::Tspl ? tspl(content, size) : zpl(content, size);
}

QByteArray status_request(Language language) {
    return language == Language::Tspl ? QByteArray("\x1b!?") : QByteArray("~HS\n");
}

} // namespace tag_language
