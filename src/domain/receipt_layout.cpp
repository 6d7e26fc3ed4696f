/*
 * Builds a stored receipt as a list of rows, top to bottom: header, sold lines, footer. The paper
 * decides just the middle part, a block of label and value rows per line on the roll or a
 * seven-column table on A5. Values come from the receipt's own snapshot, so nothing here looks up
 * current rates or works out a price again. The number helpers widen their decimals to suit the
 * value, and both layouts share them, so a figure reads the same on either paper.
 */
#include "domain/receipt_layout.h"

#include "domain/amount_format.h"
#include "models/sale.h"

#include <cmath>

namespace receipt_layout {

namespace {

// The fewest decimals from `least` to `most` that show `value` exactly (to 1e-9).
int decimals_for(double value, int least, int most) {
    // With least 2 and most 4, 12.5 stops at 2, while 3.125 fails at 2 (3.13 is off by 0.005) and
    // stops at 3. The loop ends before `most`, which is the fallback and is not tested.
    for (int d = least; d < most; ++d) {
        const double scale = std::pow(10.0, d);
        if (std::abs(std::round(value * scale) / scale - value) < 1e-9) return d;
    }
    return most;
}

// A coin line has no weight of its own to print: priced by the piece, or typed over with its
// coin's key kept.
bool by_piece(const SnapshotLine& line) {
    // The result may be empty. An empty optional equals neither Piece nor Gram, so such a line is
    // judged by its rate key, as typed and given lines are: "HAS" prints a weight, another key
    // prints "-".
    const std::optional<PricedBy> by = priced_by_from_text(line.priced_by);
    if (by == PricedBy::Piece) return true;
    return by != PricedBy::Gram && line.rate_key != QLatin1String("HAS");
}

// The rate the line's total came from, as the cart recorded it; a total typed or given at
// the counter came from none.
bool priced_from_rate(const SnapshotLine& line) {
    const std::optional<PricedBy> by = priced_by_from_text(line.priced_by);
    // The rate must also be above 0; otherwise the line reads "elle girildi" instead of showing a
    // zero rate.
    return (by == PricedBy::Gram || by == PricedBy::Piece) && line.rate_value > 0.0;
}

QString rate_number(const SnapshotLine& line) {
    return priced_from_rate(line) ? amount_text(line.rate_value) : QStringLiteral("elle girildi");
}

QString rate_text(const SnapshotLine& line) {
    // The unit goes after a number only, never after the words "elle girildi".
    return priced_from_rate(line) ? rate_number(line) + QStringLiteral(" TL") : rate_number(line);
}

QString rate_caption(const SnapshotLine& line) {
    return QStringLiteral("Kur (%1, %2)").arg(line.rate_key, side_label(line.rate_side));
}

QString weight_cell(const SnapshotLine& line) {
    return by_piece(line) ? QStringLiteral("-")
                          : weight_text(line.weight_gr) + QStringLiteral(" gr");
}

Row pair(const QString& label, const QString& value, Style style = Style::Normal,
         bool rule_above = false) {
    // The value gets the wider share, 0.55, and the two fractions must keep adding up to 1.
    return {{{label, Align::Left}, {value, Align::Right}}, {0.45, 0.55}, style, rule_above};
}

Row centred(const QString& text, Style style, bool rule_above = false) {
    return {{{text, Align::Center}}, {1.0}, style, rule_above};
}

// The pointer aims into r.rates, so it is good only while the receipt lives and its rates stay
// unchanged. It is null when there is no HAS entry, and add_footer then leaves that row out.
const SnapshotRate* has_rate(const StoredReceipt& r) {
    for (const SnapshotRate& rate : r.rates)
        if (rate.rate_key == QLatin1String("HAS")) return &rate;
    return nullptr;
}

void add_header(QVector<Row>& out, const StoredReceipt& r) {
    out << centred(r.snapshot.shop_name, Style::Title);
    out << centred(transaction_title(r.sale.transaction_type), Style::Heading);
    // The rule above this row parts the titles from the receipt's details.
    out << pair(QStringLiteral("Fiş No"), QString::number(r.sale.id), Style::Normal, true);
    out << pair(QStringLiteral("Tarih"),
                r.sale.date.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    out << pair(QStringLiteral("Kasiyer"), r.snapshot.cashier);
}

void add_roll_lines(QVector<Row>& out, const StoredReceipt& r) {
    for (const SnapshotLine& line : r.lines) {
        // The rule above the name marks where each new line's block begins.
        out << Row{{{QStringLiteral("%1. %2").arg(line.line_no).arg(line.name), Align::Left}},
                   {1.0},
                   Style::Bold,
                   true};
        // Across the whole width: a code must not break.
        out << Row{{{QStringLiteral("Barkod: ") + line.barcode, Align::Left}}, {1.0}};
        out << pair(QStringLiteral("Adet"), QString::number(line.quantity));
        out << pair(QStringLiteral("Ağırlık"), weight_cell(line));
        out << pair(QStringLiteral("Ayar"), fraction_text(line.purity));
        out << pair(QStringLiteral("İşçilik"), fraction_text(line.labor_milyem));
        out << pair(rate_caption(line), rate_text(line));
        out << pair(QStringLiteral("Tutar"), amount_text(line.line_total) + QStringLiteral(" TL"),
                    Style::Bold);
    }
}

// Shared by the title row and the line rows so that the columns stand under their titles. There is
// one fraction per cell, adding up to 1; a new column needs a new fraction here and a cell in both
// rows.
const QVector<double> A5_COLUMNS = {0.22, 0.07, 0.12, 0.09, 0.09, 0.20, 0.21};

void add_a5_lines(QVector<Row>& out, const StoredReceipt& r) {
    out << Row{{{QStringLiteral("Ürün / Barkod"), Align::Left},
                {QStringLiteral("Adt"), Align::Right},
                {QStringLiteral("Gr"), Align::Right},
                {QStringLiteral("Ayar"), Align::Right},
                {QStringLiteral("İşç."), Align::Right},
                {QStringLiteral("Kur (TL)"), Align::Right},
                {QStringLiteral("Toplam (TL)"), Align::Right}},
               A5_COLUMNS,
               Style::TableHeader,
               true};
    for (const SnapshotLine& line : r.lines) {
        // The plain number is used because the column title already says TL. It goes on a second
        // text line in its cell, under the rate key and side.
        const QString rate = rate_number(line);
        out << Row{
            {{QStringLiteral("%1. %2").arg(line.line_no).arg(line.name), Align::Left},
             {QString::number(line.quantity), Align::Right},
             {by_piece(line) ? QStringLiteral("-") : weight_text(line.weight_gr), Align::Right},
             {fraction_text(line.purity), Align::Right},
             {fraction_text(line.labor_milyem), Align::Right},
             {QStringLiteral("%1 %2\n%3").arg(line.rate_key, side_label(line.rate_side), rate),
              Align::Right},
             {amount_text(line.line_total), Align::Right}},
            A5_COLUMNS,
            Style::Normal,
            true};
        // The barcode has a full-width row of its own, as the first column is just 0.22 of the
        // width. It has no rule above, which keeps it visibly attached to its line.
        out << Row{{{line.barcode, Align::Left}}, {1.0}, Style::Small, false};
    }
}

void add_footer(QVector<Row>& out, const StoredReceipt& r) {
    // The total is the one stored with the sale, not a new sum of the lines.
    out << pair(QStringLiteral("GENEL TOPLAM"),
                amount_text(r.sale.total_amount_tl) + QStringLiteral(" TL"), Style::Total, true);
    if (const SnapshotRate* has = has_rate(r)) {
        // The receipt's own rate side picks the figure, so the number matches the label printed
        // beside it.
        const bool buy = r.snapshot.rate_side == QLatin1String(RATE_SIDE_BUY);
        out << pair(QStringLiteral("HAS (%1)").arg(side_label(r.snapshot.rate_side)),
                    amount_text(buy ? has->buy : has->sell) + QStringLiteral(" TL"), Style::Normal,
                    true);
    }
    // An invalid time leaves the row out instead of printing an empty value.
    if (r.snapshot.rates_received_at.isValid())
        out << pair(QStringLiteral("Kur saati"),
                    r.snapshot.rates_received_at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

} // namespace

PaperGeometry paper_geometry(Paper paper) {
    switch (paper) {
    case Paper::Roll80:
        // Side margins of 4 mm leave 80 - 2 x 4 = 72 mm to print on. The height of 0 lets the page
        // grow with its rows.
        return {80.0, 0.0, 4.0, 4.0, 8.0};
    case Paper::A5:
        return {148.0, 210.0, 10.0, 10.0, 8.5};
    }
    return {};
}

// An 80 mm page is a roll; exactly 100 mm already counts as A5.
Paper paper_for_width(double page_width_mm) {
    return page_width_mm < 100.0 ? Paper::Roll80 : Paper::A5;
}

QString transaction_title(const QString& transaction_type) {
    // Returns are tested first, since the plain test below ends in "SATIŞ" for whatever is not a
    // purchase.
    if (const auto returned = returned_mode_from_text(transaction_type))
        return *returned == TransactionMode::Purchase ? QStringLiteral("İADE (ALIŞ / BOZMA)")
                                                      : QStringLiteral("İADE");
    return transaction_mode_from_text(transaction_type) == TransactionMode::Purchase
               ? QStringLiteral("ALIŞ / BOZMA")
               : QStringLiteral("SATIŞ");
}

QString side_label(const QString& rate_side) {
    // Any side other than the buy side reads "Satış", including an unknown text.
    return rate_side == QLatin1String(RATE_SIDE_BUY) ? QStringLiteral("Alış")
                                                     : QStringLiteral("Satış");
}

QString weight_text(double grams) {
    // 12.5 prints as "12.50" and 12.345 as "12.345".
    return QString::number(grams, 'f', decimals_for(grams, 2, 4));
}

QString fraction_text(double value) {
    // 0.916 prints as "0.916" and 0.9165 as "0.9165"; five decimals are the limit.
    return QString::number(value, 'f', decimals_for(value, 3, 5));
}

QString amount_text(double value) {
    return format_grouped(value, decimals_for(value, 2, 4));
}

QVector<Row> rows(const StoredReceipt& receipt, Paper paper) {
    QVector<Row> out;
    add_header(out, receipt);
    if (paper == Paper::Roll80)
        add_roll_lines(out, receipt);
    else
        add_a5_lines(out, receipt);
    add_footer(out, receipt);
    return out;
}

} // namespace receipt_layout
