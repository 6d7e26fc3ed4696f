// The per-day totals of the stock changes: after any mix of changes through the data layer
// they equal the sums over the journal and the items sold before it, read back with plain SQL;
// an existing database gets them once; and the stock report built on them gives the fine gold
// and the coins at its instants as the rows do.

#include "database/queries.h"
#include "database/report_stock_queries.h"
#include "database/return_queries.h"
#include "database/sql_values.h"
#include "database/stock_day_totals.h"
#include "database/stock_journal.h"
#include "database/stock_queries.h"
#include "database_fixture.h"
#include "domain/report_stock.h"
#include "models/sarrafiye_catalogue.h"
#include "tst_report_fixture.h"

#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <tuple>

using namespace reporttest;

namespace {

const QString SAR = QString::fromUtf8(SARRAFIYE_CATEGORY);

using Key = std::tuple<int, QString, QString>; // shop, day, coin ("" for worked pieces)

struct Sums {
    qint64 pieces = 0;
    double grams = 0.0;
    double has = 0.0;
};

QString text(const QVariant& v) {
    return v.isNull() ? QString() : QString::fromUtf8(v.toByteArray());
}

QString day_of(const QVariant& stored) {
    return sql_values::to_datetime(stored).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The totals as stored, without the mark row and without days that add up to nothing.
std::map<Key, Sums> stored_totals(const DbFixture& fx) {
    std::map<Key, Sums> out;
    for (const QVariantList& r : fx.rows("SELECT shop_id, day, coin, pieces, grams, has_grams "
                                         "FROM stock_day_totals WHERE day <> ''")) {
        // A day's group may be spread over several parts: they add up.
        Sums& v = out[{r[0].toInt(), text(r[1]), text(r[2])}];
        v.pieces += r[3].toLongLong();
        v.grams += r[4].toDouble();
        v.has += r[5].toDouble();
    }
    return out;
}

// The same sums made here from the rows: every journal row by its day (a row without fine
// gold at its product's purity), and the items of the sales before the journal (up to
// `last_sale`) of the shops that started since, at their products' weight and purity.
std::map<Key, Sums> sums_of_rows(const DbFixture& fx, qint64 last_sale,
                                 const QList<int>& started = {1}) {
    std::map<Key, Sums> out;
    for (const QVariantList& r :
         fx.rows("SELECT j.shop_id, j.created_at, j.category, j.product_name, "
                 "j.quantity_change, j.grams, j.has_grams, p.base_purity FROM stock_journal j "
                 "LEFT JOIN products p ON p.id = j.product_id WHERE j.category IS NOT NULL"))
        if (r[4].toInt() != 0) {
            Sums& v = out[{r[0].toInt(), day_of(r[1]), text(r[2]) == SAR ? text(r[3]) : ""}];
            v.pieces += r[4].toInt();
            v.grams += r[5].toDouble();
            v.has += r[6].isNull() ? r[5].toDouble() * r[7].toDouble() : r[6].toDouble();
        }
    for (const QVariantList& r :
         fx.rows("SELECT s.shop_id, s.date, s.transaction_type, p.category, p.name, i.quantity, "
                 "p.weight_gr, p.base_purity FROM sales s JOIN sale_items i ON i.sale_id = s.id "
                 "JOIN products p ON p.id = i.product_id WHERE s.id <= ? AND "
                 "p.category IS NOT NULL",
                 {last_sale})) {
        if (!started.contains(r[0].toInt())) continue;
        const int sign = text(r[2]) == "SALE" ? -1 : 1;
        Sums& v = out[{r[0].toInt(), day_of(r[1]), text(r[3]) == SAR ? text(r[4]) : ""}];
        v.pieces += sign * r[5].toInt();
        v.grams += sign * r[5].toInt() * r[6].toDouble();
        v.has += sign * r[5].toInt() * r[6].toDouble() * r[7].toDouble();
    }
    return out;
}

QString compare_totals(const std::map<Key, Sums>& got, const std::map<Key, Sums>& want) {
    const auto key_text = [](const Key& k) {
        return QStringLiteral("shop %1 %2 [%3]")
            .arg(std::get<0>(k))
            .arg(std::get<1>(k), std::get<2>(k));
    };
    for (const auto& [k, w] : want) {
        const auto g = got.find(k);
        const Sums have = g == got.end() ? Sums{} : g->second;
        if (have.pieces != w.pieces || std::abs(have.grams - w.grams) > 1e-6 ||
            std::abs(have.has - w.has) > 1e-6)
            return QStringLiteral("%1: stored %2 / %3 g / %4 has, rows %5 / %6 g / %7 has")
                .arg(key_text(k))
                .arg(have.pieces)
                .arg(have.grams)
                .arg(have.has)
                .arg(w.pieces)
                .arg(w.grams)
                .arg(w.has);
    }
    for (const auto& [k, g] : got)
        if (!want.count(k) && (g.pieces != 0 || std::abs(g.grams) > 1e-6))
            return key_text(k) + QStringLiteral(": stored, but no rows");
    return {};
}

// Both reads of the report agree at each instant.
QString compare_reads(Session& s, const QVector<QDateTime>& instants) {
    const StockHoldings now = report_queries::stock_holdings(s);
    const QVector<StockMovements> by_days = report_queries::movements_after(s, instants);
    const QVector<StockMovements> by_rows = report_queries::movements_after_by_rows(s, instants);
    for (qsizetype k = 0; k < instants.size(); ++k) {
        const StockPoint a = report_stock::stock_point(now, by_days[k]);
        const StockPoint b = report_stock::stock_point(now, by_rows[k]);
        if (std::abs(a.gram - b.gram) > 1e-6 || std::abs(a.has_gram - b.has_gram) > 1e-6 ||
            a.sarrafiye != b.sarrafiye)
            return QStringLiteral("%1: days %2 g / %3 has, rows %4 g / %5 has")
                .arg(instants[k].toString(Qt::ISODate))
                .arg(a.gram)
                .arg(a.has_gram)
                .arg(b.gram)
                .arg(b.has_gram);
    }
    return {};
}

const char* const COINS[] = {"Yeni Çeyrek", "Eski Çeyrek", "Yeni Yarım", "Ata Lira"};
const double PURITIES[] = {0.585, 0.750, 0.916, 0.995};

// Two shops' pieces and coins with a history of sales and buy-backs over the last year that
// no journal saw; the next start begins the journal after them.
qint64 history_before_journal(const DbFixture& fx, QRandomGenerator& rng, const QDateTime& now) {
    QVector<qint64> ids[3];
    for (int shop : {1, 2}) {
        for (int n = 0; n < 6; ++n) {
            ids[shop] << add_product(fx, QStringLiteral("Eski Bilezik %1").arg(n), "Bilezik",
                                     2.5 * (1 + n), 1 + rng.bounded(4), shop,
                                     QStringLiteral("OLD-%1-%2").arg(shop).arg(n));
            fx.raw_exec("UPDATE products SET base_purity = ? WHERE id = ?",
                        {PURITIES[rng.bounded(4)], ids[shop].last()});
        }
        ids[shop] << add_product(fx, "Yeni Çeyrek", SAR, 1.75, 40, shop,
                                 QStringLiteral("OLD-%1-C").arg(shop));
        // A piece of no category counts nowhere.
        ids[shop] << add_product(fx, "Tamir", QVariant(), 3.0, 1, shop,
                                 QStringLiteral("OLD-%1-T").arg(shop));
    }
    for (int n = 0; n < 40; ++n) {
        const int shop = 1 + n % 2;
        QVector<Item> items;
        for (int k = 0; k < 1 + int(rng.bounded(3)); ++k)
            items << Item{ids[shop][rng.bounded(int(ids[shop].size()))], 1 + int(rng.bounded(2))};
        add_sale(fx, rng.bounded(4) == 0 ? "PURCHASE" : "SALE",
                 now.addSecs(-qint64(rng.bounded(86400 * 365))), items, shop);
    }
    return fx.scalar("SELECT MAX(id) FROM sales").toLongLong();
}

} // namespace

class TstStockDayTotals : public QObject {
    Q_OBJECT
private slots:
    void totals_equal_the_rows_data();
    void totals_equal_the_rows();
    void existing_database_gets_totals_once_data() { VELMORA_BACKEND_ROWS(); }
    void existing_database_gets_totals_once();
    void fine_gold_at_the_instants_data();
    void fine_gold_at_the_instants();
};

void TstStockDayTotals::totals_equal_the_rows_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("seed");
    for (const char* b : {"sqlite", "mariadb"})
        for (int seed : {1, 2, 3})
            QTest::addRow("%s: seed %d", b, seed) << QString::fromLatin1(b) << seed;
}

void TstStockDayTotals::totals_equal_the_rows() {
    QFETCH(int, seed);
    OPEN_BACKEND(fx);
    QRandomGenerator rng(seed);
    const qint64 last_before = history_before_journal(fx, rng, QDateTime::currentDateTime());
    schema::init_db(); // the journal begins: opening rows, and the totals of the sales before
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("kasa.bir"), QStringLiteral("admin"));
    QCOMPARE(stock_journal::last_sale_before_journal(s), std::optional<qint64>(last_before));
    QCOMPARE(stock_day_totals::sales_covered(s), std::optional<qint64>(last_before));

    QVector<qint64> live;
    for (const QVariantList& r : fx.rows("SELECT id FROM products WHERE shop_id = 1"))
        live << r[0].toLongLong();
    QVector<qint64> sold; // sales through the counter, which a return may take from
    for (int k = 0; k < 60; ++k) {
        const int pick = rng.bounded(10);
        if (pick == 0) {
            Product p;
            p.barcode = queries::draw_stock_barcode(s, QStringLiteral("BIL"));
            p.name = QStringLiteral("Bilezik %1").arg(k);
            p.category = k % 2 ? QStringLiteral("Bilezik") : QStringLiteral("Yüzük");
            p.weight_gr = 1.25 * (1 + rng.bounded(12));
            p.base_purity = PURITIES[rng.bounded(4)];
            p.stock_quantity = 1 + rng.bounded(6);
            queries::insert_stock_product(s, p);
            live << p.id;
        } else if (pick == 1) {
            const QString coin = QString::fromUtf8(COINS[rng.bounded(4)]);
            const queries::CoinCorrection c = queries::correct_coin_stock(s, coin, rng.bounded(40));
            if (c.changed && !live.contains(c.product_id)) live << c.product_id;
        } else if (pick == 2 && live.size() > 4) {
            // Deleted with its stock; its sold lines keep it in the items.
            const qint64 id = live.takeAt(rng.bounded(int(live.size())));
            const bool has_items =
                fx.scalar("SELECT COUNT(*) FROM sale_items WHERE product_id = ?", {id}).toInt() > 0;
            if (has_items) {
                live << id;
                continue;
            }
            queries::delete_product(s, id);
        } else if (pick == 3 && !sold.isEmpty()) {
            const qint64 sale = sold[rng.bounded(int(sold.size()))];
            const QHash<qint64, int> left = return_queries::returnable(s, sale);
            if (left.isEmpty()) continue;
            const qint64 product = left.keys().first();
            if (left.value(product) < 1) continue;
            return_queries::record_return(s, sale, {{product, 1}},
                                          QStringLiteral("Müşteri vazgeçti"));
        } else if (!live.isEmpty()) {
            const bool purchase = pick >= 8;
            QVector<queries::CheckoutLine> lines;
            for (int i = 0; i < 1 + int(rng.bounded(3)); ++i) {
                const qint64 id = live[rng.bounded(int(live.size()))];
                const std::optional<Product> p = queries::find_product_by_id(s, id);
                QVERIFY(p);
                lines.push_back({id, p->barcode, p->name, 1 + int(rng.bounded(2)), 100.0});
            }
            const queries::CheckoutResult r = queries::record_checkout(
                s, purchase ? TransactionMode::Purchase : TransactionMode::Sale, 1, 100.0, lines);
            if (!purchase) sold << r.sale_id;
        }
    }
    s.close();
    const QString diff = compare_totals(stored_totals(fx), sums_of_rows(fx, last_before));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The journal's fine gold is the grams at the purity the piece had.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM stock_journal j JOIN products p ON p.id = "
                       "j.product_id WHERE ABS(j.has_grams - j.grams * p.base_purity) > 1e-9")
                 .toInt(),
             0);
    const QDateTime now = QDateTime::currentDateTime();
    QVector<QDateTime> instants;
    for (const auto& [key, t] : report_stock::standard_instants(now))
        instants << t;
    instants << now.addSecs(-60) << QDateTime(now.date(), QTime(0, 0)) << now.addDays(-200);
    const QString reads = compare_reads(SessionLocal(), instants);
    SessionLocal().close();
    QVERIFY2(reads.isEmpty(), qPrintable(reads));
}

void TstStockDayTotals::existing_database_gets_totals_once() {
    OPEN_BACKEND(fx);
    QRandomGenerator rng(7);
    const qint64 last_before = history_before_journal(fx, rng, QDateTime::currentDateTime());
    schema::init_db();
    Session& s = SessionLocal();
    const qint64 coin =
        fx.scalar("SELECT id FROM products WHERE shop_id = 1 AND category = ?", {SAR}).toLongLong();
    queries::record_checkout(
        s, TransactionMode::Sale, 1, 4000.0,
        {{coin, QStringLiteral("OLD-1-C"), QStringLiteral("Yeni Çeyrek"), 3, 4000.0}});
    queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 50);
    s.close();
    // An older program's database: a journal, but neither the totals nor the fine gold of its
    // rows (read then at the products' purity).
    fx.raw_exec("DROP TABLE stock_day_totals");
    fx.raw_exec("UPDATE stock_journal SET has_grams = NULL");
    schema::init_db();
    const std::map<Key, Sums> once = stored_totals(fx);
    QVERIFY(!once.empty());
    QString diff = compare_totals(once, sums_of_rows(fx, last_before));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Only shop 1 has started since: shop 2's old sales come in at its own start.
    QCOMPARE(stock_day_totals::sales_covered(SessionLocal()), std::optional<qint64>(last_before));
    SessionLocal().close();
    // A second start adds nothing.
    schema::init_db();
    diff = compare_totals(stored_totals(fx), once);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(stored_totals(fx).size(), once.size());
    // Shop 2's start brings its sales in, once.
    db_manager.set_shop_id(2);
    schema::init_db();
    schema::init_db();
    diff = compare_totals(stored_totals(fx), sums_of_rows(fx, last_before, {1, 2}));
    db_manager.set_shop_id(1);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TstStockDayTotals::fine_gold_at_the_instants_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("grams");
    QTest::addColumn<double>("has");
    QTest::addColumn<int>("ceyrek");
    // Now: a 22-carat 10 g bracelet (9.16 has) and a 14-carat 4 g ring (2.34 has) in stock,
    // 10 Çeyrek. Sold before the journal: today the ring's twin; yesterday at 23:59:50 (after
    // the day's instant, which keeps now's 30 seconds) an 18-carat 8 g chain (6 has) and
    // 2 Çeyrek, and at 23:59:10 (before it) another Çeyrek; bought back 3 days ago a 22-carat
    // 5 g piece (4.58 has); sold 20 days ago a chain again, 300 days ago a bracelet. Through
    // the counter today: one more Çeyrek sold.
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: now", b) << b << "current" << 14.0 << 11.50 << 10;
        QTest::addRow("%s: end of yesterday", b) << b << "daily" << 26.0 << 19.84 << 13;
        QTest::addRow("%s: a week back", b) << b << "weekly" << 21.0 << 15.26 << 14;
        QTest::addRow("%s: a month back", b) << b << "monthly" << 29.0 << 21.26 << 14;
        QTest::addRow("%s: a year back", b) << b << "yearly" << 39.0 << 30.42 << 14;
    }
}

void TstStockDayTotals::fine_gold_at_the_instants() {
    QFETCH(QString, key);
    QFETCH(double, grams);
    QFETCH(double, has);
    QFETCH(int, ceyrek);
    OPEN_BACKEND(fx);
    // A minute or so ahead, so that the counter's sale below lies before it.
    const QDateTime soon = QDateTime::currentDateTime().addSecs(120);
    const QDateTime now(soon.date(), QTime(soon.time().hour(), soon.time().minute(), 30));
    const auto piece = [&fx](const char* name, double weight, double purity, int stock) {
        const qint64 id = add_product(fx, name, "Bilezik", weight, stock);
        fx.raw_exec("UPDATE products SET base_purity = ? WHERE id = ?", {purity, id});
        return id;
    };
    piece("Bilezik", 10.0, 0.916, 1);
    const qint64 ring = piece("Yüzük", 4.0, 0.585, 1);
    const qint64 ring_twin = piece("Yüzük İkiz", 4.0, 0.585, 0);
    const qint64 chain = piece("Zincir", 8.0, 0.750, 0);
    const qint64 bought = piece("Hurda", 5.0, 0.916, 0);
    const qint64 bracelet_twin = piece("Bilezik İkiz", 10.0, 0.916, 0);
    const qint64 coin = add_product(fx, "Yeni Çeyrek", SAR, 1.75, 11);
    Q_UNUSED(ring);
    add_sale(fx, "SALE", QDateTime(now.date(), QTime(0, 0, 1)), {{ring_twin, 1}});
    add_sale(fx, "SALE", QDateTime(now.date().addDays(-1), QTime(23, 59, 50)),
             {{chain, 1}, {coin, 2}});
    add_sale(fx, "SALE", QDateTime(now.date().addDays(-1), QTime(23, 59, 10)), {{coin, 1}});
    add_sale(fx, "PURCHASE", now.addDays(-3), {{bought, 1}});
    add_sale(fx, "SALE", now.addDays(-20), {{chain, 1}});
    add_sale(fx, "SALE", now.addDays(-300), {{bracelet_twin, 1}});
    schema::init_db();
    Session& s = SessionLocal();
    queries::record_checkout(
        s, TransactionMode::Sale, 1, 4000.0,
        {{coin, QStringLiteral("B-Yeni Çeyrek"), QStringLiteral("Yeni Çeyrek"), 1, 4000.0}});
    // The totals hold the sales before the journal, so the report sums days.
    QCOMPARE(stock_day_totals::sales_covered(s), stock_journal::last_sale_before_journal(s));
    s.close();
    const ReportResult r = run_stock(now);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const StockPoint p = r.stock.data.value(key);
    QCOMPARE(p.gram, grams);
    QVERIFY2(std::abs(p.has_gram - has) < 0.005, qPrintable(QString::number(p.has_gram)));
    QCOMPARE(p.sarrafiye.value(QStringLiteral("Çeyrek")), ceyrek);
    // The comparison of two of the instants gives both figures.
    const ReportResult cmp =
        run_stock(now, ReportsWorker::Range{report_stock::past_instant(now, 7), now});
    QVERIFY2(cmp.error.isEmpty(), qPrintable(cmp.error));
    QVERIFY(std::abs(cmp.stock.has_start - 15.26) < 0.005);
    QVERIFY(std::abs(cmp.stock.has_end - 11.50) < 0.005);
    QCOMPARE(cmp.stock.bal_start, 21.0);
    QCOMPARE(cmp.stock.bal_end, 14.0);
}

QTEST_MAIN(TstStockDayTotals)
#include "tst_stock_day_totals.moc"
