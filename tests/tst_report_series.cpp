// The day-by-day reads of the report charts: money per day against plain SQL over each day,
// and the worked pieces at each day's end against the stock report and a replay of the journal.

#include "database/queries.h"
#include "database/report_series_queries.h"
#include "database/return_queries.h"
#include "database/stock_day_totals.h"
#include "database/stock_queries.h"
#include "database_fixture.h"
#include "domain/report_view.h"
#include "tst_report_fixture.h"

#include <QtTest>

using namespace reporttest;

namespace {

const QDate D0(2026, 3, 2);

// One stored transaction of the money tests: its type, day (from D0), time, lines and shop.
struct Move {
    QString type;
    int day = 0;
    QTime time;
    QVector<std::pair<double, int>> lines; // price, quantity
    int shop = 1;
};
using Moves = QVector<Move>;

Move move(const char* type, int day, QTime time, QVector<std::pair<double, int>> lines,
          int shop = 1) {
    return {QString::fromLatin1(type), day, time, std::move(lines), shop};
}

// The line totals of one type of the shop on one day, less its returns, by plain SQL over the
// day's own bounds.
double plain_day_total(const DbFixture& fx, const char* type, const char* returned,
                       const QDate& day) {
    double total = 0.0;
    for (const auto& [t, sign] : {std::pair{type, 1.0}, std::pair{returned, -1.0}})
        total += sign * fx.scalar("SELECT COALESCE(SUM(i.snapshot_price_per_unit * i.quantity), "
                                  "0) FROM sales s JOIN sale_items i ON i.sale_id = s.id WHERE "
                                  "s.shop_id = 1 AND s.transaction_type = ? AND s.date >= ? "
                                  "AND s.date < ?",
                                  {QString::fromLatin1(t), stamp(fx, QDateTime(day, QTime(0, 0))),
                                   stamp(fx, QDateTime(day.addDays(1), QTime(0, 0)))})
                            .toDouble();
    return total;
}

qint64 max_id(const DbFixture& fx, const char* table) {
    return fx.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(table)).toLongLong();
}

// Moves what one operation wrote (journal rows and sales after the given ids) to `when`.
void stamp_after(const DbFixture& fx, qint64 journal_id, qint64 sale_id, const QDateTime& when) {
    fx.raw_exec("UPDATE stock_journal SET created_at = ? WHERE id > ?",
                {stamp(fx, when), journal_id});
    fx.raw_exec("UPDATE sales SET date = ? WHERE id > ?", {stamp(fx, when), sale_id});
}

// Runs one data-layer operation and dates what it wrote.
template <class Fn> void at(const DbFixture& fx, const QDateTime& when, Fn&& operation) {
    const qint64 journal = max_id(fx, "stock_journal");
    const qint64 sales = max_id(fx, "sales");
    operation();
    stamp_after(fx, journal, sales, when);
}

Product piece(const QString& barcode, const QString& category, double weight, double purity,
              int stock) {
    Product p;
    p.barcode = barcode;
    p.name = QStringLiteral("Parça ") + barcode;
    p.category = category;
    p.weight_gr = weight;
    p.base_purity = purity;
    p.stock_quantity = stock;
    return p;
}

// The fine gold of shop 1's worked pieces at `t` by replaying the journal: each product's last
// resulting count at or before t, times its weight and purity, all read with plain SQL.
double replayed_has(const DbFixture& fx, const QDateTime& t) {
    double has = 0.0;
    for (const QVariantList& r :
         fx.rows("SELECT p.id, p.weight_gr, p.base_purity FROM products p WHERE p.shop_id = 1 "
                 "AND p.category IS NOT NULL AND p.category <> 'Sarrafiye'")) {
        const QVariant count =
            fx.scalar("SELECT resulting_quantity FROM stock_journal WHERE product_id = ? AND "
                      "created_at <= ? ORDER BY id DESC LIMIT 1",
                      {r[0], stamp(fx, t)});
        has += count.toInt() * r[1].toDouble() * r[2].toDouble();
    }
    return has;
}

QString listed(const QVector<double>& values) {
    QStringList out;
    for (double v : values)
        out << QString::number(v, 'f', 4);
    return out.join(QStringLiteral(", "));
}

bool same(const QVector<double>& a, const QVector<double>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6) return false;
    return true;
}

#define COMPARE_DAYS(actual, expected)                                                             \
    QVERIFY2(same(actual, expected),                                                               \
             qPrintable(                                                                           \
                 QStringLiteral("got [%1], expected [%2]").arg(listed(actual), listed(expected))))

} // namespace

Q_DECLARE_METATYPE(Moves)

class TstReportSeries : public QObject {
    Q_OBJECT
private slots:
    void money_by_day_data();
    void money_by_day();
    void stock_by_day_data();
    void stock_by_day();
    void stock_before_journal_data() { VELMORA_BACKEND_ROWS(); }
    void stock_before_journal();
};

void TstReportSeries::money_by_day_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<int>("days"); // from D0
    QTest::addColumn<QVector<double>>("sales");
    QTest::addColumn<QVector<double>>("purchases");
    const auto rows = [](const char* name, const Moves& moves, int days,
                         const QVector<double>& sales, const QVector<double>& purchases) {
        add_backend_rows(QString::fromLatin1(name),
                         [&](QTestData& r) { r << moves << days << sales << purchases; });
    };
    rows("first and last second of a day",
         {move("SALE", 0, QTime(0, 0, 0), {{100.0, 1}}),
          move("SALE", 0, QTime(23, 59, 59), {{50.0, 2}}),
          move("SALE", 1, QTime(0, 0, 0), {{70.0, 1}}),
          move("PURCHASE", 1, QTime(23, 59, 59), {{400.0, 1}})},
         2, {200.0, 70.0}, {0.0, 400.0});
    rows("days next to the period left out",
         {move("SALE", -1, QTime(23, 59, 59), {{999.0, 1}}),
          move("SALE", 1, QTime(12, 0), {{10.0, 3}}),
          move("PURCHASE", 2, QTime(0, 0, 0), {{888.0, 1}})},
         2, {0.0, 30.0}, {0.0, 0.0});
    rows("empty days are zero", {move("SALE", 2, QTime(9, 30), {{1250.5, 2}})}, 5,
         {0.0, 0.0, 2501.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0});
    rows("lines of one sale summed",
         {move("SALE", 0, QTime(10, 0), {{31250.0, 1}, {5120.0, 2}, {0.0, 4}})}, 1, {41490.0},
         {0.0});
    rows("returns netted on their own day",
         {move("SALE", 0, QTime(10, 0), {{300.0, 1}}),
          move("SALE_RETURN", 1, QTime(10, 0), {{100.0, 1}}),
          move("PURCHASE", 0, QTime(11, 0), {{500.0, 1}}),
          move("PURCHASE_RETURN", 0, QTime(15, 0), {{200.0, 1}})},
         2, {300.0, -100.0}, {300.0, 0.0});
    rows("another shop's rows left out",
         {move("SALE", 0, QTime(10, 0), {{120.0, 1}}),
          move("SALE", 0, QTime(10, 0), {{7777.0, 1}}, 2),
          move("PURCHASE", 0, QTime(11, 0), {{6666.0, 1}}, 2)},
         1, {120.0}, {0.0});
    rows("last day before the first", {move("SALE", 0, QTime(10, 0), {{120.0, 1}})}, 0, {}, {});
}

void TstReportSeries::money_by_day() {
    QFETCH(Moves, moves);
    QFETCH(int, days);
    QFETCH(QVector<double>, sales);
    QFETCH(QVector<double>, purchases);
    OPEN_BACKEND(fx);
    const qint64 ring = add_product(fx, "Tektaş Yüzük", "Yüzük", 3.2, 5);
    const qint64 other = add_product(fx, "Başka Yüzük", "Yüzük", 3.2, 5, 2);
    for (const Move& m : moves) {
        QVector<Item> items;
        for (const auto& [price, quantity] : m.lines)
            items.push_back({m.shop == 1 ? ring : other, quantity, price});
        add_sale(fx, m.type, QDateTime(D0.addDays(m.day), m.time), items, m.shop);
    }
    const QDate last = D0.addDays(days - 1);
    const MoneyByDay got = report_series_queries::money_by_day(SessionLocal(), D0, last);
    SessionLocal().close();
    QCOMPARE(got.first, D0);
    COMPARE_DAYS(got.sales, sales);
    COMPARE_DAYS(got.purchases, purchases);
    // Plain SQL over each day's bounds gives the same figures.
    for (int k = 0; k < days; ++k) {
        const QDate day = D0.addDays(k);
        QCOMPARE(got.sales[k], plain_day_total(fx, "SALE", "SALE_RETURN", day));
        QCOMPARE(got.purchases[k], plain_day_total(fx, "PURCHASE", "PURCHASE_RETURN", day));
    }
}

void TstReportSeries::stock_by_day_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("from"); // days from D0
    QTest::addColumn<int>("to");
    // Fine gold of the fixture's worked pieces at the end of D0..D5: ring 10 g at 0.916,
    // bracelet 20 g at 0.585.
    QTest::addColumn<QVector<double>>("has");
    const QVector<double> has = {50.88, 41.72, 41.72, 53.42, 62.58, 62.58};
    for (const auto& [from, to] : {std::pair{0, 5}, std::pair{2, 4}, std::pair{4, 4}})
        add_backend_rows(QStringLiteral("D%1..D%2").arg(from).arg(to),
                         [&](QTestData& r) { r << from << to << has.mid(from, to - from + 1); });
}

// Entries, a sale, a buy-back and a return through the data layer, each dated on its day, with
// coins and another shop's stock beside them.
void TstReportSeries::stock_by_day() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QVector<double>, has);
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    Product ring = piece(QStringLiteral("YZK-10001"), QStringLiteral("Yüzük"), 10.0, 0.916, 3);
    Product bracelet =
        piece(QStringLiteral("BLZ-10001"), QStringLiteral("Bilezik"), 20.0, 0.585, 2);
    Product coins =
        piece(QStringLiteral("SAR-10001"), QStringLiteral("Sarrafiye"), 1.75, 0.916, 10);
    coins.name = QStringLiteral("Yeni Çeyrek");
    at(fx, QDateTime(D0, QTime(10, 0)), [&] { queries::insert_stock_product(s, ring); });
    at(fx, QDateTime(D0, QTime(23, 59, 59)), [&] { queries::insert_stock_product(s, bracelet); });
    at(fx, QDateTime(D0, QTime(12, 0)), [&] { queries::insert_stock_product(s, coins); });
    qint64 sold = 0;
    at(fx, QDateTime(D0.addDays(1), QTime(0, 0, 0)), [&] {
        sold = queries::record_checkout(s, TransactionMode::Sale, 1, 5000.0,
                                        {{ring.id, ring.barcode, ring.name, 1, 5000.0},
                                         {coins.id, coins.barcode, coins.name, 4, 4000.0}})
                   .sale_id;
    });
    at(fx, QDateTime(D0.addDays(3), QTime(12, 0)), [&] {
        queries::record_checkout(s, TransactionMode::Purchase, 1, 9000.0,
                                 {{bracelet.id, bracelet.barcode, bracelet.name, 1, 9000.0}});
    });
    at(fx, QDateTime(D0.addDays(4), QTime(9, 0)), [&] {
        return_queries::record_return(s, sold, {{ring.id, 1}}, QStringLiteral("Müşteri vazgeçti"));
    });
    // Another shop's piece and its journal row on a day inside the period.
    const qint64 other = add_product(fx, "Başka Bilezik", "Bilezik", 50.0, 4, 2);
    fx.raw_exec("INSERT INTO stock_journal (shop_id, product_id, product_name, category, "
                "quantity_change, resulting_quantity, grams, created_at, cause, source_id) "
                "VALUES (2, ?, 'Başka Bilezik', 'Bilezik', 4, 4, 200.0, ?, 'ENTRY', 0)",
                {other, stamp(fx, QDateTime(D0.addDays(2), QTime(10, 0)))});
    // The rows were re-dated by hand: the stock report's day totals are made again from them.
    stock_day_totals::rebuild(s);
    s.close();

    const QDate first = D0.addDays(from);
    const QDate last = D0.addDays(to);
    const StockByDay got = report_series_queries::stock_by_day(s, first, last);
    QCOMPARE(got.first, first);
    COMPARE_DAYS(got.has_grams, has);
    // Each day's end as the stock report and the journal give it.
    ReportsWorker report(ReportType::Stock, QDateTime(), QDateTime());
    QCOMPARE(got.grams.size(), has.size());
    for (qsizetype k = 0; k < got.grams.size(); ++k) {
        const QDateTime end = report_view::day_end(first.addDays(k));
        QCOMPARE(got.grams[k], report.get_gram_balance_at(s, end));
        QVERIFY(std::abs(got.has_grams[k] - replayed_has(fx, end)) < 1e-6);
    }
    s.close();
}

// Sales and buy-backs stored before the journal began count through the products, as in the
// stock report; the journal's own changes after its opening.
void TstReportSeries::stock_before_journal() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.close();
    fx.raw_exec("DROP TABLE stock_journal");
    const qint64 ring = add_product(fx, "Tektaş Yüzük", "Yüzük", 10.0, 2);
    fx.raw_exec("UPDATE products SET base_purity = 0.750 WHERE id = ?", {ring});
    const qint64 coin = add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.75, 8);
    add_sale(fx, "SALE", QDateTime(D0.addDays(1), QTime(0, 0, 0)), {{ring, 1}, {coin, 2}});
    add_sale(fx, "PURCHASE", QDateTime(D0.addDays(2), QTime(23, 59, 59)), {{ring, 2}});
    add_sale(fx, "SALE", QDateTime(D0.addDays(2), QTime(12, 0)), {{ring, 1}}, 2);
    schema::init_db(); // the journal begins with the 2 rings the products table holds
    stamp_after(fx, 0, max_id(fx, "sales"), QDateTime(D0.addDays(3), QTime(8, 0)));
    at(fx, QDateTime(D0.addDays(4), QTime(10, 0)), [&] {
        queries::record_checkout(
            s, TransactionMode::Sale, 1, 5000.0,
            {{ring, QStringLiteral("B-Tektaş Yüzük"), QStringLiteral("Tektaş Yüzük"), 1, 5000.0}});
    });
    stock_day_totals::rebuild(s);
    s.close();

    const StockByDay got = report_series_queries::stock_by_day(s, D0, D0.addDays(4));
    // Rings at each day's end, back from the 1 left now: 1 sold on D4 (through the journal),
    // 2 bought back on D2, 1 sold on D1; the other shop's sale changes nothing.
    COMPARE_DAYS(got.grams, (QVector<double>{10.0, 0.0, 20.0, 20.0, 10.0}));
    COMPARE_DAYS(got.has_grams, (QVector<double>{7.5, 0.0, 15.0, 15.0, 7.5}));
    ReportsWorker report(ReportType::Stock, QDateTime(), QDateTime());
    for (int k = 0; k < 5; ++k)
        QCOMPARE(got.grams[k], report.get_gram_balance_at(s, report_view::day_end(D0.addDays(k))));
    s.close();
}

QTEST_GUILESS_MAIN(TstReportSeries)
#include "tst_report_series.moc"
