#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Jewellery tags for label printers in their own languages: ZPL (Zebra) and TSPL (TSC and
// most low-cost printers). A rat-tail (dumbbell) tag is printed on its flag only: the size is
// that of the printable flag, the tail that loops round the piece stays blank, and the
// printer's gap sensor finds the next tag. The tag carries the name, the weight and purity, and
// the Code 128 symbol of the piece's code.
namespace tag_language {

enum class Language { Zpl, Tspl };

QString language_text(Language language); // "zpl" / "tspl"
std::optional<Language> language_from_text(const QString& text);

// The printable flag of the usual 60 x 10 mm dumbbell tag is about 22 x 10 mm; 203 dpi
// (8 dots a millimetre) is what most tag printers have.
struct TagSize {
    double width_mm = 22.0;
    double height_mm = 10.0;
    int dpi = 203;

    int width_dots() const;
    int height_dots() const;
    int dots(double mm) const;
};

struct TagContent {
    QString barcode;
    QString name;
    QString weight; // as the label prints it: "12.50gr"
    QString purity; // "0.916"; empty when unknown
};

// Where the three parts go on the flag, in dots: the two text lines above the symbol, and
// the widest module that lets the symbol fit the flag's width (at least one dot).
struct TagPlacement {
    int margin = 0;
    int name_y = 0;
    int detail_y = 0;
    int text_height = 0;
    int name_chars = 0; // characters of the name that fit one line
    int symbol_x = 0;   // centred: the widest quiet zones a scanner can get on the flag
    int symbol_y = 0;
    int symbol_height = 0;
    int module = 1;
};

TagPlacement placement(const TagContent& content, const TagSize& size);

// The text line under the name: "{weight} {purity}".
QString detail_line(const TagContent& content);

// ^XA ... ^XZ with ^CI28 (UTF-8 text); field data escaped through ^FH.
QByteArray zpl(const TagContent& content, const TagSize& size);
// SIZE, GAP, CLS, TEXT, BARCODE "128", PRINT 1.
QByteArray tspl(const TagContent& content, const TagSize& size);
QByteArray tag_bytes(Language language, const TagContent& content, const TagSize& size);

// A status request the printer answers (ZPL ~HS, TSPL <ESC>!?), sent after the tag so that a
// sender knows the printer is there.
QByteArray status_request(Language language);

} // namespace tag_language
