/*
 * Turns the records behind a reports tab into titled tables whose rows are handed out on request.
 * The detail table of a sales or purchase report builds each row from the caller's lines when
 * row_at is called, while the tally, card and stock tables are worked out up front and held in
 * memory by fixed(). In each table the cells of a row stand in the order of its columns, so a
 * column added, moved or removed needs the same change where the rows are made.
 */
#include "ui/report_export_tables.h"

#include "domain/report_stock.h"
#include "domain/report_view.h"

#include <memory>

namespace report_export {

using exporting::Column;
using exporting::ColumnKind;
using exporting::Row;

namespace {

// A table of fixed rows (summaries, cards), kept alive by the source that reads it.
TableSource fixed(const QString& title, QVector<Column> columns, QVector<Row> rows) {
    // A std::function copies its lambda along with itself, so the rows sit behind a shared
    // pointer: copies of a source share one vector, which lives as long as the last of them.
    auto held = std::make_shared<QVector<Row>>(std::move(rows));
    TableSource s;
    s.table = {title, std::move(columns)};
    s.rows = held->size();
    s.row_at = [held](qint64 row) { return held->at(row); };
    return s;
}

} // namespace

QString report_title(ReportType type) {
    switch (type) {
    case ReportType::Sales:
        return QStringLiteral("Satış Raporu");
    case ReportType::Purchase:
        return QStringLiteral("Alış Raporu");
    case ReportType::Stock:
        break;
    }
    return QStringLiteral("Stok Raporu");
}

QVector<TableSource> lines_tables(ReportType type, const QVector<ReportLine>& lines) {
    const bool sales = type == ReportType::Sales;
    QVector<TableSource> out;

    // The detail columns of the page's table, with the values behind its texts: no weight for
    // a coin or an empty weight, no profit for a coin ("-" on screen).
    TableSource detail;
    detail.table.title =
        sales ? QStringLiteral("Satış Detayları") : QStringLiteral("Alış Detayları");
    detail.table.columns = {{QStringLiteral("Tarih"), ColumnKind::DateTime},
                            {QStringLiteral("Gr"), ColumnKind::Number2},
                            {QStringLiteral("Ürün"), ColumnKind::Text},
                            {QStringLiteral("Kat."), ColumnKind::Text},
                            {QStringLiteral("Adet"), ColumnKind::Integer}};
    // Price and profit stand before the total, which gives eight columns for sales against six for
    // purchases. The lambda below adds its cells by the same flag.
    if (sales)
        detail.table.columns << Column{QStringLiteral("Fiyat"), ColumnKind::Money}
                             << Column{QStringLiteral("Kar"), ColumnKind::Money};
    detail.table.columns << Column{QStringLiteral("Toplam"), ColumnKind::Money};
    detail.rows = lines.size();
    // Holds the lines by reference but the flag by copy, since the flag is a local that is gone by
    // the time rows are asked for.
    detail.row_at = [&lines, sales](qint64 i) {
        const ReportLine& l = lines[i];
        const bool coin = report_view::is_coin(l);
        Row r;
        r.reserve(sales ? 8 : 6);
        // An invalid QVariant marks a cell without a value, so a missing date is not passed on as
        // a date, nor a coin's weight as a number.
        r << (l.date.isValid() ? QVariant(l.date) : QVariant())
          << (coin || l.weight_gr == 0.0 ? QVariant() : QVariant(l.weight_gr))
          << (l.is_return ? QStringLiteral("↩️ İADE: ") + l.product_name : l.product_name)
          << l.category << qint64(l.quantity);
        if (sales) r << l.price << (coin ? QVariant() : QVariant(report_view::line_profit(l)));
        r << report_view::line_total(l);
        return r;
    };
    out << detail;

    const report_view::LineTotals t = report_view::line_totals(lines);
    QVector<Row> tally;
    for (const auto& [name, count] : t.tally)
        tally << Row{name, count};
    out << fixed(
        sales ? QStringLiteral("Sarrafiye Dağılımı") : QStringLiteral("Sarrafiye Alış Dağılımı"),
        {{QStringLiteral("Ürün"), ColumnKind::Text}, {QStringLiteral("Adet"), ColumnKind::Integer}},
        tally);

    // Lira amounts and a piece count share the value column, so the unit in the third cell tells
    // them apart.
    const QString tl = QStringLiteral("TL");
    QVector<Row> cards;
    if (sales)
        cards = {{QStringLiteral("Toplam Ciro"), t.total, tl},
                 {QStringLiteral("Net Kâr (Ekstra)"), t.profit, tl},
                 {QStringLiteral("Sarrafiye Satışı"), t.coins, tl},
                 {QStringLiteral("Satılan Adet"), t.count, QStringLiteral("Adet")}};
    else
        cards = {{QStringLiteral("Toplam Ödeme (Gider)"), t.total, tl},
                 {QStringLiteral("Sarrafiye Alışı"), t.coins, tl},
                 {QStringLiteral("Alınan Adet"), t.count, QStringLiteral("Adet")}};
    out << fixed(QStringLiteral("Özet"),
                 {{QStringLiteral("Kart"), ColumnKind::Text},
                  {QStringLiteral("Değer"), ColumnKind::Number2},
                  {QStringLiteral("Birim"), ColumnKind::Text}},
                 cards);
    return out;
}

QVector<TableSource> stock_tables(const StockReport& report) {
    // One row per card: its title, the grams now (or at the comparison's end) and at the
    // card's instant (or the comparison's start), and the change as the card shows it.
    struct Card {
        QString title;
        StockPoint now, then;
    };
    QVector<Card> cards;
    // A comparison makes a single card, with its end as now and its start as then. Otherwise four
    // cards share the same current point and differ in the earlier point they are set against.
    if (report.mode == QLatin1String("custom")) {
        cards << Card{report_view::comparison_title(report.dt_range.first, report.dt_range.second),
                      {report.bal_end, report.s_end, report.has_end},
                      {report.bal_start, report.s_start, report.has_start}};
    } else {
        // value() gives a default StockPoint for a key the report lacks, so a card is still made
        // for that period.
        const StockPoint current = report.data.value(QStringLiteral("current"));
        // Titles and keys are paired by position, Günlük Stok with daily and so on, so a new
        // period has to go into both lists at the same place.
        const QStringList titles = {QStringLiteral("Günlük Stok"), QStringLiteral("Haftalık Stok"),
                                    QStringLiteral("Aylık Stok"), QStringLiteral("Yıllık Stok")};
        const QStringList keys = {QStringLiteral("daily"), QStringLiteral("weekly"),
                                  QStringLiteral("monthly"), QStringLiteral("yearly")};
        for (qsizetype i = 0; i < keys.size(); ++i)
            cards << Card{titles[i], current, report.data.value(keys[i])};
    }
    QVector<Row> grams, coins;
    for (const Card& c : cards) {
        // Fine gold first, as the cards show it; the change is the cards' own, on fine gold.
        grams << Row{c.title,
                     c.now.has_gram,
                     c.then.has_gram,
                     c.now.gram,
                     c.then.gram,
                     report_stock::percent_change(c.now.has_gram, c.then.has_gram)};
        // Collects the coin names of both points: those held now, then those found only at the
        // earlier one. A coin that has since run out is still listed, and a name on both sides
        // gets one row.
        QStringList names = c.now.sarrafiye.keys();
        for (const QString& n : c.then.sarrafiye.keys())
            if (!c.now.sarrafiye.contains(n)) names << n;
        names.sort();
        for (const QString& n : names) {
            // A name absent on one side counts as 0: none now and 4 then gives the row 0, 4, -4.
            const qint64 now = c.now.sarrafiye.value(n), then = c.then.sarrafiye.value(n);
            coins << Row{c.title, n, now, then, now - then};
        }
    }
    // Only the headings depend on the mode. The cells keep one order in both, with the later point
    // before the earlier one.
    const bool custom = report.mode == QLatin1String("custom");
    return {
        fixed(QStringLiteral("Stok Kartları"),
              {{QStringLiteral("Kart"), ColumnKind::Text},
               {custom ? QStringLiteral("Bitiş Has (gr)") : QStringLiteral("Şimdi Has (gr)"),
                ColumnKind::Number2},
               {custom ? QStringLiteral("Başlangıç Has (gr)")
                       : QStringLiteral("Dönem Başı Has (gr)"),
                ColumnKind::Number2},
               {custom ? QStringLiteral("Bitiş Brüt (gr)") : QStringLiteral("Şimdi Brüt (gr)"),
                ColumnKind::Number2},
               {custom ? QStringLiteral("Başlangıç Brüt (gr)")
                       : QStringLiteral("Dönem Başı Brüt (gr)"),
                ColumnKind::Number2},
               {QStringLiteral("Değişim (%)"), ColumnKind::Number2}},
              grams),
        fixed(QStringLiteral("Sarrafiye Stoku"),
              {{QStringLiteral("Kart"), ColumnKind::Text},
               {QStringLiteral("Ürün"), ColumnKind::Text},
               {custom ? QStringLiteral("Bitiş") : QStringLiteral("Şimdi"), ColumnKind::Integer},
               {custom ? QStringLiteral("Başlangıç") : QStringLiteral("Dönem Başı"),
                ColumnKind::Integer},
               {QStringLiteral("Fark"), ColumnKind::Integer}},
              coins)};
}

} // namespace report_export
