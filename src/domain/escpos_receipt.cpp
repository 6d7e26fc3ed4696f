/*
 * Assembles a print job in one buffer, which the printer obeys in byte order: begin resets the
 * printer and picks the code page, append_rows writes the text, append_code128 the symbol, and end
 * feeds, cuts and may pulse the drawer. Text is encoded before it is wrapped or padded, so a byte
 * count is also a column count. Type modes and centring are switched back by the function that set
 * them, so the next one starts from normal, left-aligned type.
 */
#include "domain/escpos_receipt.h"

#include "domain/pc857.h"
#include "domain/receipt_layout.h"

#include <QStringList>
#include <algorithm>

namespace escpos {

namespace {

using receipt_layout::Align;
using receipt_layout::Row;
using receipt_layout::Style;

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// ESC ! print modes.
constexpr char MODE_NORMAL = 0x00;
constexpr char MODE_BOLD = 0x08;
constexpr char MODE_TALL_BOLD = 0x18;        // double height
constexpr char MODE_DOUBLE_SIZE_BOLD = 0x38; // double height and width: half the columns

// Without a default label the compiler can warn when a new Style is not handled here; the last
// return covers a value outside the enum.
char mode_of(Style style) {
    switch (style) {
    case Style::Title:
        return MODE_TALL_BOLD;
    case Style::Heading:
    case Style::Bold:
    case Style::TableHeader:
        return MODE_BOLD;
    case Style::Total:
        return MODE_DOUBLE_SIZE_BOLD;
    case Style::Normal:
    case Style::Small:
        return MODE_NORMAL;
    }
    return MODE_NORMAL;
}

// Bytes are appended one by one as numbers, so zero bytes inside a command are kept.
void append_command(QByteArray& out, std::initializer_list<int> bytes) {
    for (int b : bytes)
        out.append(static_cast<char>(b));
}

// Greedy word wrap of encoded text (one byte a column); a word longer than the line is cut.
QList<QByteArray> wrap(const QString& text, int width) {
    QList<QByteArray> lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Encoding comes first because "ğ" takes two bytes in UTF-8 but one column on paper.
        const QByteArray bytes = pc857::encode(paragraph);
        QByteArray line;
        for (const QByteArray& word : bytes.split(' ')) {
            // Repeated spaces split into empty parts; skipping them reduces each run to a single
            // space.
            if (word.isEmpty()) continue;
            QByteArray rest = word;
            // The 1 is the joining space: at width 10, two words of five letters need 11 columns
            // and go on separate lines.
            if (!line.isEmpty() && line.size() + 1 + rest.size() <= width) {
                line += ' ' + rest;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line.clear();
            // At width 4 "ABCDEFGHIJ" gives "ABCD" and "EFGH", and "IJ" stays open for the next
            // word. The width must be at least 1, or rest would never get shorter; the callers see
            // to that.
            while (rest.size() > width) {
                lines << rest.left(width);
                rest = rest.mid(width);
            }
            line = rest;
        }
        // Even empty text yields one line. A blank paragraph after printed text is dropped.
        if (!line.isEmpty() || lines.isEmpty()) lines << line;
    }
    return lines;
}

QByteArray aligned(const QByteArray& text, int width, Align align) {
    // Text wider than the field gives a gap of 0 and is returned whole, not cut. When centring,
    // the odd space goes to the right: a gap of 5 becomes 2 and 3.
    const int gap = std::max<int>(0, width - static_cast<int>(text.size()));
    switch (align) {
    case Align::Left:
        return text + QByteArray(gap, ' ');
    case Align::Right:
        return QByteArray(gap, ' ') + text;
    case Align::Center:
        return QByteArray(gap / 2, ' ') + text + QByteArray(gap - gap / 2, ' ');
    }
    return text;
}

QByteArray trimmed_right(QByteArray line) {
    while (line.endsWith(' '))
        line.chop(1);
    return line;
}

// The printed lines of one row at `columns` characters.
QList<QByteArray> row_lines(const Row& row, int columns) {
    QList<QByteArray> out;
    if (row.cells.isEmpty()) return out;
    if (row.cells.size() == 1) {
        for (const QByteArray& l : wrap(row.cells[0].text, columns))
            out << trimmed_right(aligned(l, columns, row.cells[0].align));
        return out;
    }
    if (row.cells.size() == 2) {
        // A label and its value: on one line when both fit, else the value below, right.
        const QList<QByteArray> label = wrap(row.cells[0].text, columns);
        const QList<QByteArray> value = wrap(row.cells[1].text, columns);
        // The 1 asks for at least one space between the two. At 24 columns "TOPLAM" (6) and
        // "1,234.56 TL" (11) are joined by 7 spaces, which puts the value at the right edge.
        if (label.size() == 1 && value.size() == 1 &&
            label[0].size() + 1 + value[0].size() <= columns) {
            out << label[0] + QByteArray(columns - label[0].size() - value[0].size(), ' ') +
                       value[0];
            return out;
        }
        out << label;
        for (const QByteArray& l : value)
            out << aligned(l, columns, Align::Right);
        return out;
    }
    // Columns side by side, each its share of the line, wrapped inside it.
    QVector<int> widths;
    int used = 0;
    for (int i = 0; i < row.cells.size(); ++i) {
        // The last column takes what is left, so fractions cut off the others are not lost: shares
        // of 0.4, 0.3 and 0.3 of 32 columns give 12, 9 and 11.
        const int w = i + 1 == row.cells.size()
                          ? columns - used
                          : std::max(1, static_cast<int>(row.widths.value(i) * columns));
        widths << w;
        used += w;
    }
    QVector<QList<QByteArray>> cells;
    int height = 0;
    for (int i = 0; i < row.cells.size(); ++i) {
        // Wrapping one short of the width leaves a blank in any column of two or more, which keeps
        // neighbours of the same alignment apart.
        cells << wrap(row.cells[i].text, std::max(1, widths[i] - 1));
        height = std::max(height, static_cast<int>(cells.last().size()));
    }
    for (int l = 0; l < height; ++l) {
        QByteArray line;
        // A cell with fewer lines than the row gives an empty value here, padded to its full width
        // so that the columns after it stay in place.
        for (int i = 0; i < cells.size(); ++i)
            line += aligned(cells[i].value(l), widths[i], row.cells[i].align);
        out << trimmed_right(line);
    }
    return out;
}

void begin(QByteArray& out, const ReceiptOptions& options) {
    // The reset must come first, since it would undo the code page chosen next. That number
    // travels as a single byte, hence the clamp.
    append_command(out, {ESC, '@'});                                        // initialise
    append_command(out, {ESC, 't', std::clamp(options.code_page, 0, 255)}); // code page
}

void append_rows(QByteArray& out, const QVector<Row>& rows, int columns) {
    for (const Row& row : rows) {
        // The rule is written before the row's mode is set, so it spans all columns in normal type
        // even above a double-size total.
        if (row.rule_above) out += QByteArray(columns, '-') + LF;
        const char mode = mode_of(row.style);
        // Double-width letters take two columns each, so 48 columns hold 24 of them.
        const int width = mode == MODE_DOUBLE_SIZE_BOLD ? columns / 2 : columns;
        if (mode != MODE_NORMAL) append_command(out, {ESC, '!', mode});
        for (const QByteArray& line : row_lines(row, width))
            out += line + LF;
        if (mode != MODE_NORMAL) append_command(out, {ESC, '!', MODE_NORMAL});
    }
}

// Code 128 in code set B, centred, its text printed below.
void append_code128(QByteArray& out, const QString& code) {
    // "{B" selects the code set and counts towards the length, which is sent as one byte: 2 + 253
    // is the largest value it can hold.
    const QByteArray data = "{B" + pc857::encode(code).left(253);
    append_command(out, {ESC, 'a', 1});
    append_command(out, {GS, 'h', 80}); // bar height in dots
    append_command(out, {GS, 'w', 2});  // module width
    append_command(out, {GS, 'H', 2});  // human-readable text below the bars
    append_command(out, {GS, 'k', 73, static_cast<int>(data.size())});
    out += data;
    out += LF;
    append_command(out, {ESC, 'a', 0});
}

void end(QByteArray& out, bool drawer_kick) {
    append_command(out, {ESC, 'd', 4});    // feed past the cutter
    append_command(out, {GS, 'V', 66, 0}); // partial cut
    if (drawer_kick) out += drawer_kick_command();
}

} // namespace

int columns_for_width(int width_mm) {
    return width_mm <= 58 ? 32 : 48;
}

QByteArray receipt_bytes(const StoredReceipt& receipt, const ReceiptOptions& options) {
    QByteArray out;
    out.reserve(4096);
    begin(out, options);
    // The floor of 16 leaves 8 columns for double-size rows, so wrap gets a positive width
    // whatever the setting.
    const int columns = std::max(16, options.columns);
    append_rows(out, receipt_layout::rows(receipt, receipt_layout::Paper::Roll80), columns);
    out += LF;
    append_code128(out, QString::number(receipt.sale.id));
    end(out, options.drawer_kick);
    return out;
}

QByteArray test_receipt_bytes(const ReceiptOptions& options, const QDateTime& at) {
    QByteArray out;
    begin(out, options);
    const int columns = std::max(16, options.columns);
    const QVector<Row> rows = {
        {{{QStringLiteral("YAZICI TESTİ"), Align::Center}}, {1.0}, Style::Title, false},
        {{{QStringLiteral("Türkçe"), Align::Left}, {QStringLiteral("ğĞıİşŞçÇöÖüÜ"), Align::Right}},
         {0.45, 0.55},
         Style::Normal,
         true},
        {{{QStringLiteral("Kod sayfası"), Align::Left},
          {QString::number(options.code_page), Align::Right}},
         {0.45, 0.55}},
        {{{QStringLiteral("Sütun"), Align::Left}, {QString::number(columns), Align::Right}},
         {0.45, 0.55}},
        {{{QStringLiteral("Tarih"), Align::Left},
          {at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), Align::Right}},
         {0.45, 0.55}},
        {{{QStringLiteral("TOPLAM"), Align::Left}, {QStringLiteral("1,234.56 TL"), Align::Right}},
         {0.45, 0.55},
         Style::Total,
         true},
    };
    append_rows(out, rows, columns);
    out += LF;
    append_code128(out, QStringLiteral("TEST-857"));
    // The drawer stays shut here even when options.drawer_kick is set.
    end(out, false);
    return out;
}

QByteArray drawer_kick_command() {
    // The explicit length is needed because the third byte is zero, where a plain C string would
    // end.
    return QByteArray("\x1bp\x00\x19\xfa", 5);
}

QByteArray status_request() {
    return QByteArray("\x10\x04\x01", 3);
}

} // namespace escpos
