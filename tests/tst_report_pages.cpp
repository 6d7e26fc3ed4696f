// The sales and purchase reports read a page at a time, and their cards from the database's
// sums: on both backends the pages give the full read's lines in its order, and the sums
// equal what the page summed over those lines, plus the grams a hand-written join gives.
#include "tst_report_fixture.h"

#include "database/init_db.h"
#include "database/queries.h"
#include "database/report_pages.h"
#include "database/report_queries.h"
#include "database/return_queries.h"
#include "domain/report_view.h"

#include <cmath>

using namespace reporttest;

namespace {

// The dates of the history and of the test cases count from this day, so 364 days before it up to
// it is a period of 365 days. The query text in page_read_is_one_index_range spells the same day
// out and has to follow if it moves.
const QDate DAY(2026, 3, 5);
// The category of the coins: grams_by_join leaves its pieces out of the grams, and the reports sum
// them apart from the worked pieces.
const QString SAR = QStringLiteral("Sarrafiye");

QDateTime at(const QDate& d, int h, int m, int s, int ms = 0) {
    return QDateTime(d, QTime(h, m, s, ms));
}

// add_product stores 0.916 for every piece. With one purity the fine gold would be the grams times
// a constant, and a sum that took the wrong piece's purity could pass unseen; different purities
// make it show.
void set_purity(const DbFixture& fx, qint64 product, double purity) {
    fx.raw_exec(QStringLiteral("UPDATE products SET base_purity = ? WHERE id = ?"),
                {purity, product});
}

// A shop's history around DAY: the day's first and last second and the next day's first, one
// sale of seven lines, several sales in one second, buy-backs, returns of both, coins, a
// piece without a category, a line whose product went, and another shop's rows on the same
// days (also one under this shop's sales).
void fill_history(const DbFixture& fx) {
    // Of the eighteen SALE lines stored for DAY on SQLite under shop 1, sixteen belong in the
    // report: the line of `gone` and the line of `other` name pieces that are not the shop's. The
    // counts in the case table follow from the rows here, so a line added or taken away changes
    // them too.
    const qint64 ring = add_product(fx, "Yüzük", "Yüzük", 3.25, 5);
    const qint64 bangle = add_product(fx, "Ajda Bilezik", "Bilezik", 10.5, 5);
    const qint64 chain = add_product(fx, "Zincir", "Kolye", 7.1, 5);
    const qint64 plain = add_product(fx, "Elden Parça", QVariant(), 2.0, 1);
    const qint64 quarter = add_product(fx, "Çeyrek", SAR, 1.75, 50);
    const qint64 half = add_product(fx, "Yarım", SAR, 3.5, 50);
    const qint64 gone = add_product(fx, "Silinen", "Yüzük", 1.0, 1);
    const qint64 other = add_product(fx, "Başka Dükkân", "Bilezik", 20.0, 1, 2);
    set_purity(fx, ring, 0.585);
    set_purity(fx, bangle, 0.916);
    set_purity(fx, chain, 0.75);

    add_sale(fx, "SALE", at(DAY, 0, 0, 0), {{ring, 1, 1500.0, 120.0}});
    // One second before DAY begins: it belongs to the day before and to the year, not to DAY.
    add_sale(fx, "SALE", at(DAY.addDays(-1), 23, 59, 59), {{bangle, 1, 9000.0, 300.0}});
    // A worked piece and a coin in one sale at the last whole second of DAY, which an end bound
    // taken as exclusive at 23:59:59 would lose.
    add_sale(fx, "SALE", at(DAY, 23, 59, 59), {{chain, 2, 5000.25, 210.5}, {quarter, 3, 4100.0}});
    // Midnight opens the next day. An end bound that took it in would give DAY a seventeenth line.
    add_sale(fx, "SALE", at(DAY.addDays(1), 0, 0, 0), {{half, 1, 8200.0}});
    if (!fx.mysql) // the SQLite file keeps fractions: still the day's
        add_sale(fx, "SALE", at(DAY, 23, 59, 59, 400), {{ring, 1, 1499.99, QVariant()}});
    // One sale of seven lines: a page boundary falls inside it.
    add_sale(fx, "SALE", at(DAY, 12, 0, 0),
             {{ring, 1, 1400.0, 100.0},
              {bangle, 2, 8800.0, 250.0},
              {quarter, 1, 4050.0},
              {chain, QVariant(), 5100.0, 200.0},
              {plain, 1, 700.0, 50.0},
              {half, 2, 8150.0},
              {gone, 1, 300.0, 30.0}});
    // Three sales in one second: the later sale first, each sale's later line first.
    for (int i = 0; i < 3; ++i)
        add_sale(fx, "SALE", at(DAY, 15, 30, 0),
                 {{ring, 1, 1000.0 + i, 10.0}, {quarter, 1, 4000.0}});
    add_sale(fx, "PURCHASE", at(DAY, 10, 0, 0), {{bangle, 1, 7000.0}, {quarter, 2, 3900.0}});
    add_sale(fx, "PURCHASE", at(DAY, 23, 59, 59), {{chain, 1, 4000.0}});
    // 200 days back is outside DAY but inside the year, and adds its two lines there.
    const qint64 sold = add_sale(fx, "SALE", at(DAY.addDays(-200), 11, 0, 0),
                                 {{bangle, 1, 8000.0, 200.0}, {quarter, 4, 3800.0}});
    Q_UNUSED(sold);
    // Returns are stored as sales rows of their own type, so they show only in the reads with
    // `returns` set. The two days hold one SALE_RETURN line apiece, to try the day's end for
    // returns as well.
    add_sale(fx, "SALE_RETURN", at(DAY, 16, 0, 0), {{ring, 1, 1400.0, 100.0}});
    add_sale(fx, "SALE_RETURN", at(DAY.addDays(1), 9, 0, 0), {{quarter, 1, 4050.0}});
    add_sale(fx, "PURCHASE_RETURN", at(DAY, 17, 0, 0), {{bangle, 1, 7000.0}});
    // Another shop's rows on the same days, and its piece under this shop's sale.
    add_sale(fx, "SALE", at(DAY, 12, 0, 0), {{other, 1, 99999.0, 999.0}}, 2);
    add_sale(fx, "PURCHASE", at(DAY, 10, 0, 0), {{other, 3, 88888.0}}, 2);
    // The item row carries shop 1 like its sale, so a filter on the item's shop alone lets it
    // through; just the piece's own shop tells it apart.
    add_sale(fx, "SALE", at(DAY, 13, 0, 0), {{other, 1, 77777.0, 777.0}});
    // Gone from the shop: moved to another, as a foreign key keeps a sold piece from deletion.
    fx.raw_exec(QStringLiteral("UPDATE products SET shop_id = 3 WHERE id = ?"), {gone});
}

// Every page of the report from its start, `limit` lines each.
QVector<ReportLine> all_pages(TransactionMode mode, const QDateTime& first, const QDateTime& last,
                              bool returns, int limit, int* pages = nullptr) {
    Session& s = SessionLocal();
    QVector<ReportLine> out;
    // Empty for the first page; afterwards the key the page before handed back, which is where the
    // next read goes on.
    std::optional<ReportPageKey> after;
    int n = 0;
    for (;;) {
        const ReportPage page =
            report_queries::report_page(s, mode, first, last, returns, after, limit);
        ++n;
        // Such a page adds no lines and the loop goes on, so this is told as a warning and the
        // result still depends on the comparison with the full read.
        if (page.next && page.lines.isEmpty()) qWarning("an empty page before the end");
        out += page.lines;
        // A missing key marks the last page. The count stops a key that never moves on: after 1001
        // pages the loop ends, and the repeated lines then fail the comparison instead of hanging
        // the test.
        if (!page.next || n > 1000) break;
        after = page.next;
    }
    if (pages) *pages = n;
    return out;
}

// One text for a line with its ids, date to the millisecond, piece, amounts and return flag, so
// that comparing two lists checks content and order together and a failure prints readable values.
// Price and profit are rounded to two decimals: 1499.99 stays apart from 1500.00, a difference of
// a thousandth may not.
QStringList describe(const QVector<ReportLine>& lines) {
    QStringList out;
    for (const ReportLine& l : lines)
        out << QStringLiteral("%1/%2 %3 %4 %5 %6 %7x%8 %9 %10 %11")
                   .arg(l.sale_id)
                   .arg(l.item_id)
                   .arg(l.date.toString(Qt::ISODateWithMs), l.product_name, l.category)
                   .arg(l.weight_gr)
                   .arg(l.quantity)
                   .arg(l.price, 0, 'f', 2)
                   .arg(l.profit_unit, 0, 'f', 2)
                   .arg(l.is_return)
                   .arg(l.product_id);
    return out;
}

// The database and the program add doubles in different orders, so sums are compared with a
// tolerance relative to b, the expected value: 0.1 at 100000. Below 1 it stays at 0.000001, so
// that an expected 0 still allows rounding.
bool near(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

// The worked pieces' grams and fine gold of the period by a join of the sales, their items
// and the products, written here on its own.
std::pair<double, double> grams_by_join(const DbFixture& fx, const QString& type,
                                        const QDateTime& first, const QDateTime& last) {
    // The end is cut to its whole second and moved on by one, to be used as an exclusive bound.
    // 23:59:59 becomes the next day's 00:00:00, so a sale at 23:59:59.400 counts and one at
    // midnight does not.
    const QDateTime end = QDateTime(last.date(), QTime(last.time().hour(), last.time().minute(),
                                                       last.time().second()))
                              .addSecs(1);
    // The shop is checked on the sale, the item and the piece, which drops the moved piece and the
    // other shop's. A line without a quantity gives NULL, which SUM passes over, and a period
    // without lines gives 0 through COALESCE. On SQLite the dates compare as text, which works
    // because stamp writes them all in one width.
    const QList<QVariantList> r = fx.rows(
        QStringLiteral("SELECT COALESCE(SUM(p.weight_gr * i.quantity), 0), "
                       "COALESCE(SUM(p.weight_gr * p.base_purity * i.quantity), 0) FROM sales s "
                       "JOIN sale_items i ON i.sale_id = s.id JOIN products p ON p.id = "
                       "i.product_id WHERE s.shop_id = 1 AND i.shop_id = 1 AND p.shop_id = 1 AND "
                       "s.transaction_type = ? AND s.date >= ? AND s.date < ? AND "
                       "p.category IS NOT NULL AND p.category <> '' AND p.category <> ?"),
        {type, stamp(fx, first), stamp(fx, end), SAR});
    return {r.value(0).value(0).toDouble(), r.value(0).value(1).toDouble()};
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row made
// there. The rows choose the backend, so a new test needs its _data slot too, or OPEN_BACKEND has
// no backend to open.
class TstReportPages : public QObject {
    Q_OBJECT
private slots:
    void pages_and_sums_equal_the_full_read_data();
    void pages_and_sums_equal_the_full_read();
    void sums_over_many_products_data() { VELMORA_BACKEND_ROWS(); }
    void sums_over_many_products();
    void checkout_and_return_copy_the_sale_data() { VELMORA_BACKEND_ROWS(); }
    void checkout_and_return_copy_the_sale();
    void upgrade_fills_the_copies_data() { VELMORA_BACKEND_ROWS(); }
    void upgrade_fills_the_copies();
    void page_read_is_one_index_range_data() { VELMORA_BACKEND_ROWS(); }
    void page_read_is_one_index_range();
};

void TstReportPages::pages_and_sums_equal_the_full_read_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mode"); // TransactionMode
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("lines"); // on SQLite; MariaDB keeps no fractions of a second
    struct Case {
        const char* name;
        TransactionMode mode;
        QDate first, last;
        int limit;
        int lines;
    };
    // The line counts come from fill_history. DAY has 1 line at midnight, 6 of the noon sale (its
    // seventh names the moved piece), 6 of the three sales at 15:30, 2 at 23:59:59 and 1 at
    // 23:59:59.400: 16. The year adds 1 from the day before and 2 from 200 days back: 19.
    // Buy-backs of DAY are 2 and 1, and the year finds no others.
    const QList<Case> cases = {
        {"the day, a line a page", TransactionMode::Sale, DAY, DAY, 1, 16},
        {"the day, pages inside one sale", TransactionMode::Sale, DAY, DAY, 3, 16},
        {"the day, one page", TransactionMode::Sale, DAY, DAY, 200, 16},
        {"the next day", TransactionMode::Sale, DAY.addDays(1), DAY.addDays(1), 2, 1},
        {"the day before", TransactionMode::Sale, DAY.addDays(-1), DAY.addDays(-1), 1, 1},
        {"an empty period", TransactionMode::Sale, DAY.addDays(5), DAY.addDays(9), 3, 0},
        {"a year", TransactionMode::Sale, DAY.addDays(-364), DAY, 4, 19},
        {"buy-backs of the day", TransactionMode::Purchase, DAY, DAY, 1, 3},
        {"buy-backs of a year", TransactionMode::Purchase, DAY.addDays(-364), DAY.addDays(1), 2, 3},
    };
    for (const Case& c : cases)
        add_backend_rows(QString::fromLatin1(c.name), [&](QTestData& row) {
            // The values go in the order of the columns added above. The backend column comes
            // first and is already filled when this runs, so the row goes on with the mode.
            row << int(c.mode) << c.first << c.last << c.limit << c.lines;
        });
}

void TstReportPages::pages_and_sums_equal_the_full_read() {
    QFETCH(int, mode);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, limit);
    QFETCH(int, lines);
    OPEN_BACKEND(fx);
    fill_history(fx);
    const TransactionMode m = TransactionMode(mode);
    const QDateTime from = report_view::day_start(first), to = report_view::day_end(last);
    Session& s = SessionLocal();
    // The second pass reads the returns of the same mode: SALE_RETURN for sales, PURCHASE_RETURN
    // for buy-backs.
    for (const bool returns : {false, true}) {
        // The unpaged read is the measure for both the pages and the sums. It is itself held to a
        // fixed count below, otherwise two reads that lose the same line would agree.
        const QVector<ReportLine> full = report_queries::report_lines(s, m, from, to, returns);
        const QVector<ReportLine> paged = all_pages(m, from, to, returns, limit);
        QCOMPARE(describe(paged), describe(full));
        if (!returns) {
            // The fraction of a second only SQLite keeps is one more line of the day.
            const bool fraction_left_out =
                fx.mysql && first <= DAY && DAY <= last && m == TransactionMode::Sale;
            // On MariaDB fill_history leaves out the sale at 23:59:59.400, so DAY has 15 lines
            // there and the year 18. Buy-backs, and periods without DAY, have the same count on
            // both.
            QCOMPARE(full.size(), qsizetype(lines - (fraction_left_out ? 1 : 0)));
        }

        // The cards: what the page summed over every line, now the database's sums.
        const report_view::LineTotals page_sums = report_view::line_totals(full);
        const ReportTotals t = report_queries::report_totals(s, m, from, to, returns);
        QVERIFY2(near(t.turnover, page_sums.total), qPrintable(QString::number(t.turnover)));
        QVERIFY2(near(t.profit, page_sums.profit), qPrintable(QString::number(t.profit)));
        QVERIFY2(near(t.coins, page_sums.coins), qPrintable(QString::number(t.coins)));
        QCOMPARE(t.count, page_sums.count);
        QCOMPARE(t.lines, qint64(full.size()));
        QCOMPARE(t.tally, page_sums.tally);
        // The line totals are not used for grams, so these are measured against the separate join,
        // with the type text that fits the pass.
        const auto [grams, has] =
            grams_by_join(fx, returns ? return_type_text(m) : transaction_mode_text(m), from, to);
        QVERIFY2(near(t.grams, grams), qPrintable(QStringLiteral("%1 %2").arg(t.grams).arg(grams)));
        QVERIFY2(near(t.has_grams, has),
                 qPrintable(QStringLiteral("%1 %2").arg(t.has_grams).arg(has)));
    }
    s.close();
}

// A period of many products sums as one of a few: the products are then read with the shop's
// whole list, another shop's still left out.
void TstReportPages::sums_over_many_products() {
    OPEN_BACKEND(fx);
    QVector<Item> worked, coins;
    // Every fifth piece is a coin: 52 coins and 208 worked pieces, 260 products in two sales.
    for (int i = 0; i < 260; ++i) {
        const bool coin = i % 5 == 0;
        // The number is padded to three digits, as in "Parça 007", which keeps names and the
        // barcodes made from them distinct. Weights run from 1.0 to 26.9.
        const qint64 p = add_product(fx, QStringLiteral("Parça %1").arg(i, 3, 10, QLatin1Char('0')),
                                     coin ? QVariant(SAR) : QVariant(QStringLiteral("Yüzük")),
                                     1.0 + i / 10.0, 5);
        // Worked pieces take 0.585, 0.685 or 0.785 in turn, and quantities go from 1 to 3 in the
        // same rhythm, so a piece matched with another's weight or purity shifts the sums.
        set_purity(fx, p, coin ? 0.916 : 0.585 + (i % 3) * 0.1);
        (coin ? coins : worked) << Item{p, 1 + i % 3, 100.0 + i, coin ? QVariant() : QVariant(i)};
    }
    // A piece of shop 2, sold below under a sale of shop 1. If the read of the products let it in,
    // the turnover would be 5000 too high.
    const qint64 other = add_product(fx, "Başka", "Yüzük", 9.0, 1, 2);
    add_sale(fx, "SALE", at(DAY, 9, 0, 0), worked);
    add_sale(fx, "SALE", at(DAY, 10, 0, 0), coins);
    add_sale(fx, "SALE", at(DAY, 11, 0, 0), {{other, 1, 5000.0, 50.0}});
    Session& s = SessionLocal();
    const QDateTime from = report_view::day_start(DAY), to = report_view::day_end(DAY);
    const QVector<ReportLine> full =
        report_queries::report_lines(s, TransactionMode::Sale, from, to);
    // 260 and not 261: the other shop's piece is left out.
    QCOMPARE(full.size(), 260);
    // With 200 lines a page the 260 lines cannot fit into one, so the key between pages is used
    // here too.
    QCOMPARE(describe(all_pages(TransactionMode::Sale, from, to, false, 200)), describe(full));
    const report_view::LineTotals page_sums = report_view::line_totals(full);
    const ReportTotals t = report_queries::report_totals(s, TransactionMode::Sale, from, to);
    s.close();
    QVERIFY(near(t.turnover, page_sums.total));
    QVERIFY(near(t.profit, page_sums.profit));
    QVERIFY(near(t.coins, page_sums.coins));
    QCOMPARE(t.count, page_sums.count);
    QCOMPARE(t.tally, page_sums.tally);
    const auto [grams, has] = grams_by_join(fx, QStringLiteral("SALE"), from, to);
    QVERIFY(near(t.grams, grams));
    QVERIFY(near(t.has_grams, has));
}

// The checkout and a return write their sale's type and date onto each of their items.
void TstReportPages::checkout_and_return_copy_the_sale() {
    // These rows come from the program's own writers, not from add_sale, which sets the copies
    // itself and would prove nothing here.
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    Product ring = sample_product(QStringLiteral("CP-1"), 1, 5);
    Product chain = sample_product(QStringLiteral("CP-2"), 1, 5);
    queries::insert_product(s, ring);
    queries::insert_product(s, chain);
    // The products must be inserted first, since the lines name them by the ids they have after
    // that. The total is 2 x 100 + 1 x 100.
    const qint64 sale = queries::record_checkout(s, TransactionMode::Sale, 1, 300.0,
                                                 {{ring.id, ring.barcode, ring.name, 2, 100.0},
                                                  {chain.id, chain.barcode, chain.name, 1, 100.0}})
                            .sale_id;
    const qint64 bought = queries::record_checkout(s, TransactionMode::Purchase, 1, 50.0,
                                                   {{ring.id, ring.barcode, ring.name, 1, 50.0}})
                              .sale_id;
    // One of the two rings comes back. The return gets a sales row of its own, and its item must
    // copy that row's type and date, not those of the sale it returns from.
    const qint64 returned =
        return_queries::record_return_once(s, QStringLiteral("ret-1"), sale, {{ring.id, 1}},
                                           QStringLiteral("Beğenmedi"))
            .row_id;
    // An item added by itself, with neither type nor date set here: insert_sale_item has to take
    // both from the buy-back it names.
    SaleItem loose;
    loose.sale_id = bought;
    loose.product_id = chain.id;
    queries::insert_sale_item(s, loose);
    s.close();
    // Ordered by item id, which is the order of writing, so that the rows line up with the
    // expected list by position. The database compares the two dates, so the stored values are
    // compared and not a conversion of them.
    const QList<QVariantList> rows =
        fx.rows(QStringLiteral("SELECT i.sale_id, i.transaction_type, s.transaction_type, "
                               "i.date = s.date, i.date IS NULL FROM sale_items i JOIN sales s ON "
                               "s.id = i.sale_id ORDER BY i.id"));
    // Two items of the sale, one of the buy-back, one of the return and the loose one. A wrong
    // count ends the test here, before the loop reads by index.
    QCOMPARE(rows.size(), 5);
    const QList<QPair<qint64, QString>> expected = {{sale, "SALE"},
                                                    {sale, "SALE"},
                                                    {bought, "PURCHASE"},
                                                    {returned, "SALE_RETURN"},
                                                    {bought, "PURCHASE"}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i][0].toLongLong(), expected[i].first);
        QCOMPARE(rows[i][1].toString(), expected[i].second);
        QCOMPARE(rows[i][2].toString(), expected[i].second);
        // A missing date makes the comparison NULL, which reads as 0 and fails too; the next check
        // then tells that case from two differing dates.
        QCOMPARE(rows[i][3].toInt(), 1);
        QCOMPARE(rows[i][4].toInt(), 0);
    }
}

// A database of a version before the copies: its items get them from their sales at the next
// start, the index over them is made, and the pages read them.
void TstReportPages::upgrade_fills_the_copies() {
    OPEN_BACKEND(fx);
    // Back to the older table: no copies, no index over them.
    if (fx.mysql) {
        // The index goes before its columns: SQLite refuses to drop a column an index uses, and
        // init_db should find no index of this name. MariaDB wants the table named as well.
        fx.raw_exec(QStringLiteral("DROP INDEX ix_sale_items_shop_type_date ON sale_items"));
        fx.raw_exec(QStringLiteral("ALTER TABLE sale_items DROP COLUMN transaction_type, "
                                   "DROP COLUMN date"));
    } else {
        fx.raw_exec(QStringLiteral("DROP INDEX ix_sale_items_shop_type_date"));
        // SQLite drops one column per ALTER TABLE, hence two statements where MariaDB takes one.
        fx.raw_exec(QStringLiteral("ALTER TABLE sale_items DROP COLUMN transaction_type"));
        fx.raw_exec(QStringLiteral("ALTER TABLE sale_items DROP COLUMN date"));
    }
    const qint64 p = add_product(fx, "Yüzük", "Yüzük", 3.0, 5);
    const qint64 coin = add_product(fx, "Çeyrek", SAR, 1.75, 5);
    // Five sales with two items apiece make the ten rows checked below. The types and the edges of
    // DAY are mixed, so a copy taken from the wrong sale shows in the count or in the pages.
    QVector<QPair<QString, QDateTime>> sales = {{"SALE", at(DAY, 0, 0, 0)},
                                                {"SALE", at(DAY, 23, 59, 59)},
                                                {"PURCHASE", at(DAY, 12, 0, 0)},
                                                {"SALE_RETURN", at(DAY, 13, 0, 0)},
                                                {"SALE", at(DAY.addDays(1), 0, 0, 0)}};
    // Written out by hand because add_sale names the two dropped columns and would fail on this
    // table.
    for (const auto& [type, when] : sales) {
        fx.raw_exec(QStringLiteral("INSERT INTO sales (shop_id, transaction_type, date, "
                                   "total_amount_tl) VALUES (1, ?, ?, 0)"),
                    {type, stamp(fx, when)});
        const qint64 id = fx.scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong();
        for (const qint64 product : {p, coin})
            fx.raw_exec(QStringLiteral("INSERT INTO sale_items (shop_id, sale_id, product_id, "
                                       "snapshot_price_per_unit, profit_per_unit, quantity) "
                                       "VALUES (1, ?, ?, 100.0, 5.0, 1)"),
                        {id, product});
    }
    // Runs the start of the program on the older table: it has to add the columns, fill them from
    // the sales and make the index.
    schema::init_db();
    // An equality with NULL is not true, so an item left unfilled is missing from the count and
    // the 10 is not reached.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items i JOIN sales s ON s.id = "
                                      "i.sale_id WHERE i.transaction_type = s.transaction_type "
                                      "AND i.date = s.date"))
                 .toInt(),
             10);
    // Both queries give one row per column of the index, so this counts columns, not indexes: a
    // missing index gives 0, and one made over fewer columns fails as well.
    const QString index_check =
        fx.mysql ? QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'sale_items' AND "
                                  "INDEX_NAME = 'ix_sale_items_shop_type_date'")
                 : QStringLiteral("SELECT COUNT(*) FROM pragma_index_info("
                                  "'ix_sale_items_shop_type_date')");
    QCOMPARE(fx.scalar(index_check).toInt(), 9);
    Session& s = SessionLocal();
    const QDateTime from = report_view::day_start(DAY), to = report_view::day_end(DAY);
    for (const bool returns : {false, true}) {
        const QVector<ReportLine> full =
            report_queries::report_lines(s, TransactionMode::Sale, from, to, returns);
        // DAY has two sales of two items, 4 lines, and one return of two items, 2 lines. The sale
        // at the next midnight and the buy-back must not appear.
        QCOMPARE(full.size(), 4 - (returns ? 2 : 0));
        QCOMPARE(describe(all_pages(TransactionMode::Sale, from, to, returns, 1)), describe(full));
    }
    s.close();
    // The next start finds nothing left to fill.
    schema::init_db();
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE transaction_type "
                                      "IS NULL OR date IS NULL"))
                 .toInt(),
             0);
}

// The page's read walks the covering index backwards, without a sort and without the rows.
void TstReportPages::page_read_is_one_index_range() {
    OPEN_BACKEND(fx);
    fill_history(fx);
    // The plan is asked for this text, not for the call of report_page, so a change to the page's
    // query has to be repeated here. Type and shop are fixed and the order follows the index, so
    // the read can stop after 200 entries. On SQLite the bare dates work as bounds because
    // "2026-03-05" sorts before the same day with a time behind it.
    const QString page =
        QStringLiteral("SELECT i.id, i.sale_id, i.date, i.product_id, i.quantity, "
                       "i.snapshot_price_per_unit, i.profit_per_unit FROM sale_items i WHERE "
                       "i.transaction_type = 'SALE' AND i.date >= '2026-03-05' AND i.date < "
                       "'2026-03-06' AND i.shop_id = 1 ORDER BY i.date DESC, i.sale_id DESC, "
                       "i.id DESC LIMIT 200");
    QStringList plan;
    // The backends lay their plans out in different columns, so the cells are joined into one text
    // and searched as a whole.
    for (const QVariantList& row :
         fx.rows((fx.mysql ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                 page)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        plan << cells.join(QLatin1Char('|'));
    }
    const QString text = plan.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QLatin1String("ix_sale_items_shop_type_date")), qPrintable(text));
    if (fx.mysql) {
        // The name of the index alone is not enough, since MariaDB also lists indexes it merely
        // considered. "Using index" says the values come from the index without the table's rows,
        // and "filesort" would mean a sort of its own.
        QVERIFY2(text.contains(QLatin1String("Using index")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("filesort")), qPrintable(text));
    } else {
        // SQLite's words for the same two things: COVERING INDEX for a read that leaves the table
        // alone, TEMP B-TREE for a sort.
        QVERIFY2(text.contains(QLatin1String("COVERING INDEX")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(text));
    }
}

// Makes the main function that runs the slots. The class is declared in a .cpp file, so its moc
// output has to be included after it.
QTEST_MAIN(TstReportPages)
#include "tst_report_pages.moc"
