#include "domain/receipt_layout.h"

#include "domain/amount_format.h"
#include "domain/tckn.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"

#include <algorithm>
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

// "Yeni Çeyrek Satış": the rate by the name the customer knows, and its side.
QString rate_label(const StoredReceipt& r, const QString& key, const QString& side) {
    return QStringLiteral("%1 %2").arg(rate_name(r, key), side_label(side));
}

QString rate_caption(const StoredReceipt& r, const SnapshotLine& line) {
    return QStringLiteral("Kur (%1)").arg(rate_label(r, line.rate_key, line.rate_side));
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

// A rate's row: its caption names the rate and side ("Kur (Yeni Çeyrek Satış)"), longer than
// other labels, so it gets the wider share and stays on one line.
Row rate_pair(const QString& label, const QString& value, bool rule_above = false) {
    return {{{label, Align::Left}, {value, Align::Right}}, {0.62, 0.38}, Style::Normal, rule_above};
}

Row centred(const QString& text, Style style, bool rule_above = false) {
    return {{{text, Align::Center}}, {1.0}, style, rule_above};
}

bool same_amount(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// A piece priced by the gram from the fine-gold rate: its rate goes on the receipt's one HAS
// line rather than on the line itself, unless the cart's pieces were priced at different rates.
bool priced_from_has(const SnapshotLine& line) {
    return !by_piece(line) && priced_from_rate(line) && line.rate_key == QLatin1String("HAS");
}

// The fine-gold rates the cart's pieces were priced at, each once, in cart order.
QVector<double> has_rates_used(const StoredReceipt& r) {
    QVector<double> out;
    for (const SnapshotLine& line : r.lines) {
        if (!priced_from_has(line)) continue;
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](double v) { return same_amount(v, line.rate_value); });
        if (!seen) out << line.rate_value;
    }
    return out;
}

// The line shows its own rate: a coin's, a typed total's note, or a piece's when the cart's
// pieces were priced at different HAS rates.
bool line_shows_rate(const SnapshotLine& line, bool mixed_has) {
    return !priced_from_has(line) || mixed_has;
}

const SnapshotRate* stored_rate(const StoredReceipt& r, const QString& key) {
    for (const SnapshotRate& rate : r.rates)
        if (rate.rate_key == key) return &rate;
    return nullptr;
}

void add_shop(QVector<Row>& out, const StoredReceipt& r) {
    out << centred(r.snapshot.shop_name, Style::Title);
    const ShopDetails& shop = r.shop;
    if (!shop.address.trimmed().isEmpty()) out << centred(shop.address.trimmed(), Style::Normal);
    if (!shop.phone.trimmed().isEmpty())
        out << centred(QStringLiteral("Tel: ") + shop.phone.trimmed(), Style::Normal);
    QStringList tax;
    if (!shop.tax_office.trimmed().isEmpty())
        tax << QStringLiteral("Vergi Dairesi: ") + shop.tax_office.trimmed();
    if (!shop.tax_number.trimmed().isEmpty())
        tax << QStringLiteral("Vergi No: ") + shop.tax_number.trimmed();
    // Each part its own line on a roll would waste paper; the row wraps where it must.
    if (!tax.isEmpty()) out << centred(tax.join(QStringLiteral("  ")), Style::Normal);
}

void add_header(QVector<Row>& out, const StoredReceipt& r) {
    add_shop(out, r);
    const CheckoutSnapshot& head = r.snapshot;
    out << centred(transaction_title(r.sale.transaction_type), Style::Heading);
    out << pair(QStringLiteral("Fiş No"), QString::number(r.sale.id), Style::Normal, true);
    out << pair(QStringLiteral("Tarih"),
                r.sale.date.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    out << pair(QStringLiteral("Kasiyer"),
                head.cashier_name.trimmed().isEmpty() ? head.cashier : head.cashier_name.trimmed());
    if (!head.payment_method.isEmpty())
        out << pair(QStringLiteral("Ödeme"), payment_label(head.payment_method));
    if (!head.customer_name.trimmed().isEmpty())
        out << pair(QStringLiteral("Müşteri"), head.customer_name.trimmed());
    if (!head.seller_name.trimmed().isEmpty())
        out << pair(QStringLiteral("Satıcı"), head.seller_name.trimmed());
    if (!head.seller_tckn.trimmed().isEmpty())
        out << pair(QStringLiteral("T.C. Kimlik No"), tckn::masked(head.seller_tckn));
}

void add_roll_lines(QVector<Row>& out, const StoredReceipt& r, bool mixed_has) {
    for (const SnapshotLine& line : r.lines) {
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
        if (line_shows_rate(line, mixed_has))
            out << rate_pair(rate_caption(r, line), rate_text(line));
        out << pair(QStringLiteral("Tutar"), amount_text(line.line_total) + QStringLiteral(" TL"),
                    Style::Bold);
    }
}

// Shared by the title row and the line rows so that the columns stand under their titles. There is
// one fraction per cell, adding up to 1; a new column needs a new fraction here and a cell in both
// rows.
const QVector<double> A5_COLUMNS = {0.22, 0.07, 0.12, 0.09, 0.09, 0.20, 0.21};

void add_a5_lines(QVector<Row>& out, const StoredReceipt& r, bool mixed_has) {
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
        // A piece at the cart's one HAS rate names the rate; its figure is on the HAS line.
        QString rate = rate_label(r, line.rate_key, line.rate_side);
        if (line_shows_rate(line, mixed_has)) rate += QLatin1Char('\n') + rate_number(line);
        out << Row{
            {{QStringLiteral("%1. %2").arg(line.line_no).arg(line.name), Align::Left},
             {QString::number(line.quantity), Align::Right},
             {by_piece(line) ? QStringLiteral("-") : weight_text(line.weight_gr), Align::Right},
             {fraction_text(line.purity), Align::Right},
             {fraction_text(line.labor_milyem), Align::Right},
             {rate, Align::Right},
             {amount_text(line.line_total), Align::Right}},
            A5_COLUMNS,
            Style::Normal,
            true};
        out << Row{{{line.barcode, Align::Left}}, {1.0}, Style::Small, false};
    }
}

void add_footer(QVector<Row>& out, const StoredReceipt& r, const QVector<double>& has_rates) {
    out << pair(QStringLiteral("GENEL TOPLAM"),
                amount_text(r.sale.total_amount_tl) + QStringLiteral(" TL"), Style::Total, true);
    const QString side = r.snapshot.rate_side;
    if (has_rates.size() == 1) {
        out << rate_pair(QStringLiteral("Kur (%1)").arg(rate_label(r, QStringLiteral("HAS"), side)),
                         amount_text(has_rates.first()) + QStringLiteral(" TL"), true);
        // The board moved between pricing and checkout: the time below is not the rate's.
        const SnapshotRate* at_checkout = stored_rate(r, QStringLiteral("HAS"));
        const bool buy = side == QLatin1String(RATE_SIDE_BUY);
        if (at_checkout &&
            !same_amount(buy ? at_checkout->buy : at_checkout->sell, has_rates.first()))
            out << centred(QStringLiteral("Not: Ürünler sepete eklendikleri andaki HAS kuruyla "
                                          "fiyatlandı."),
                           Style::Small);
    } else if (has_rates.size() > 1) {
        out << centred(QStringLiteral("Not: Ürünler farklı anlarda, farklı HAS kurlarıyla "
                                      "fiyatlandı; her ürünün kuru kendi satırındadır."),
                       Style::Small, true);
    }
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

QString payment_label(const QString& payment_method) {
    if (payment_method == QLatin1String(PAYMENT_CASH)) return QStringLiteral("Nakit");
    if (payment_method == QLatin1String(PAYMENT_CARD)) return QStringLiteral("Kart");
    if (payment_method == QLatin1String(PAYMENT_ACCOUNT)) return QStringLiteral("Cari");
    return payment_method;
}

QString rate_name(const StoredReceipt& receipt, const QString& rate_key) {
    if (const SnapshotRate* rate = stored_rate(receipt, rate_key))
        if (!rate->name.trimmed().isEmpty()) return rate->name.trimmed();
    for (const SarrafiyeCoin& coin : SARRAFIYE_CATALOGUE())
        if (coin.rate_key == rate_key) return coin.name;
    if (rate_key == QLatin1String("HAS")) return QStringLiteral("Has Altın");
    return rate_key;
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
    const QVector<double> has_rates = has_rates_used(receipt);
    const bool mixed_has = has_rates.size() > 1;
    add_header(out, receipt);
    if (paper == Paper::Roll80)
        add_roll_lines(out, receipt, mixed_has);
    else
        add_a5_lines(out, receipt, mixed_has);
    add_footer(out, receipt, has_rates);
    return out;
}

} // namespace receipt_layout
