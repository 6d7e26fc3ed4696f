// The stock journal: a row for every stock change in the change's own transaction, the opening
// rows of an existing database, and the report's past figures, which must equal a replay of
// the journal read back with plain SQL.

#include "database/queries.h"
#include "database/sql_values.h"
#include "database/stock_day_totals.h"
#include "database/stock_journal.h"
#include "database/stock_queries.h"
#include "database_fixture.h"
#include "domain/report_stock.h"
#include "models/sarrafiye_catalogue.h"
#include "tst_report_fixture.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <map>

using namespace reporttest;

namespace {

// Changes stock through the query functions on SQLite and MariaDB, then checks that the journal,
// the stored stock and the report's past figures tell the same story. The largest test runs random
// operations, keeps its own record of every product, and replays the journal to predict the
// report; the others pin single rows, rollbacks, opening rows, corrections and parallel sales.
// Operations are written at the real time and then moved into the past by id, so the highest ids
// must be noted before an operation and the rows stamped after it. Replays rely on journal ids and
// times rising together.
const QString SAR = QString::fromUtf8(SARRAFIYE_CATEGORY);
// The report gets this fixed moment as its present, so its daily and weekly figures do not depend
// on the day the tests run.
const QDateTime NOW(QDate(2026, 6, 15), QTime(12, 0, 0));

// What the test knows of a product, kept beside the database as its own record.
struct Known {
    QString name;
    QString category;
    double weight = 0.0;
    int stock = 0;
    bool sold = false; // a sold piece keeps its row (its items refer to it)
    // The entry stays in the map after deletion, because older journal rows still name the product
    // and replay_at needs its weight and category.
    bool deleted = false;
};

// One journal row as plain SQL reads it back.
struct Row {
    qint64 id;
    qint64 product_id;
    int change;
    int resulting;
    QDateTime at;
    QString cause;
    // A checkout row holds its sale's id. For other changes the tests expect 0, which is also what
    // a NULL turns into when read as a number.
    qint64 source_id;
    QString user;
};

// Sorted by id, the order of writing; the replay and the chain checks depend on that order.
QVector<Row> journal_rows(const DbFixture& fx) {
    QVector<Row> out;
    for (const QVariantList& r :
         fx.rows("SELECT id, product_id, quantity_change, resulting_quantity, created_at, cause, "
                 "source_id, user_login FROM stock_journal ORDER BY id"))
        out.push_back({r[0].toLongLong(), r[1].toLongLong(), r[2].toInt(), r[3].toInt(),
                       sql_values::to_datetime(r[4]), r[5].toString(), r[6].toLongLong(),
                       r[7].toString()});
    return out;
}

// Used as a marker: rows an operation adds have ids above the value read before it. An empty table
// gives 0, so the marker works from the first row. The table name is pasted in because SQL cannot
// bind one.
qint64 max_id(const DbFixture& fx, const char* table) {
    return fx.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(table)).toLongLong();
}

// Moves what one operation wrote (journal rows and sales after the given ids) to `when`.
void stamp_after(const DbFixture& fx, qint64 journal_id, qint64 sale_id, const QDateTime& when) {
    fx.raw_exec("UPDATE stock_journal SET created_at = ? WHERE id > ?",
                {stamp(fx, when), journal_id});
    fx.raw_exec("UPDATE sales SET date = ? WHERE id > ?", {stamp(fx, when), sale_id});
    // The day totals follow the moved rows, as they would have followed rows written then.
    Session& s = SessionLocal();
    stock_day_totals::rebuild(s);
    s.close();
}

// The stock at `t` by replaying the journal: each product's last resulting count at or before
// t, summed as the report sums it (grams of worked pieces, coins by report group).
StockPoint replay_at(const QVector<Row>& journal, const std::map<qint64, Known>& known,
                     const QDateTime& t) {
    std::map<qint64, int> count;
    // Later rows overwrite earlier ones. With counts 3, 1 and 5 and only the first two at or
    // before t, the product stands at 1. A product without a row by then adds nothing.
    for (const Row& r : journal)
        if (r.at <= t) count[r.product_id] = r.resulting;
    StockPoint p;
    for (const auto& [id, c] : count) {
        // at() throws for a product the test never recorded, so a stray journal row cannot slip by
        // unnoticed.
        const Known& k = known.at(id);
        if (k.category == SAR)
            p.sarrafiye[normalize_name(k.name)] += c;
        else
            p.gram += c * k.weight;
    }
    return p;
}

QString describe(const StockPoint& p) {
    QStringList coins;
    for (auto i = p.sarrafiye.cbegin(); i != p.sarrafiye.cend(); ++i)
        coins << QStringLiteral("%1=%2").arg(i.key()).arg(i.value());
    return QStringLiteral("%1 g; %2").arg(p.gram, 0, 'f', 3).arg(coins.join(QStringLiteral(", ")));
}

// Coin counts equal when every group has the same count, a missing group counting 0.
bool same_point(const StockPoint& a, const StockPoint& b) {
    // Grams are sums of doubles, perhaps added in another order by the report, so they are
    // compared with a tolerance instead of exactly.
    if (std::abs(a.gram - b.gram) > 1e-6) return false;
    // Both maps are walked, since a group present in just one of them would otherwise be missed: 3
    // against missing differs, 0 against missing is equal.
    for (const CoinCounts* m : {&a.sarrafiye, &b.sarrafiye})
        for (auto i = m->cbegin(); i != m->cend(); ++i)
            if (a.sarrafiye.value(i.key(), 0) != b.sarrafiye.value(i.key(), 0)) return false;
    return true;
}

// The random test draws an index below 4 into this list, so the bound must change along with its
// length.
const char* const COINS[] = {"Yeni Çeyrek", "Eski Çeyrek", "Yeni Yarım", "Ata Lira"};

} // namespace

class TstStockJournal : public QObject {
    Q_OBJECT
private slots:
    void replay_equals_reports_data();
    void replay_equals_reports();
    void each_change_writes_its_row_data();
    void each_change_writes_its_row();
    void failed_write_leaves_no_row_data() { VELMORA_BACKEND_ROWS(); }
    void failed_write_leaves_no_row();
    void opening_rows_on_existing_database_data() { VELMORA_BACKEND_ROWS(); }
    void opening_rows_on_existing_database();
    void past_coins_after_correction_data() { VELMORA_BACKEND_ROWS(); }
    void past_coins_after_correction();
    void counters_selling_one_piece_at_once_data() { VELMORA_BACKEND_ROWS(); }
    void counters_selling_one_piece_at_once();
};

void TstStockJournal::replay_equals_reports_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("seed");
    for (const char* b : {"sqlite", "mariadb"})
        for (int seed : {1, 2, 3})
            QTest::addRow("%s: seed %d", b, seed) << QString::fromLatin1(b) << seed;
}

void TstStockJournal::replay_equals_reports() {
    QFETCH(int, seed);
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("kasa.bir"), QStringLiteral("admin"));
    QRandomGenerator rng(seed);
    std::map<qint64, Known> known;
    // Ids that may still be picked for a checkout or deletion; known also keeps the deleted ones.
    QVector<qint64> live;

    // Operations spread over the 400 days before NOW, so every instant of the report has
    // changes on both sides.
    constexpr int OPERATIONS = 80;
    const QDateTime first = NOW.addDays(-400);
    // The last operation lands an hour before NOW, which leaves all changes in the report's past.
    const qint64 span = first.secsTo(NOW.addSecs(-3600));
    auto enter = [&](int n) {
        Product p;
        p.barcode = queries::draw_stock_barcode(s, QStringLiteral("BIL"));
        p.name = QStringLiteral("Bilezik %1").arg(n);
        p.category = n % 3 ? QStringLiteral("Bilezik") : QStringLiteral("Yüzük");
        // Weights run from 1.25 to 15 g in steps of 1.25, and the stock below from 1 to 6.
        p.weight_gr = 1.25 * (1 + rng.bounded(12));
        p.stock_quantity = 1 + rng.bounded(6);
        queries::insert_stock_product(s, p);
        known[p.id] = {p.name, p.category, p.weight_gr, p.stock_quantity};
        live << p.id;
    };
    auto correct = [&] {
        const QString coin = QString::fromUtf8(COINS[rng.bounded(4)]);
        const int total = rng.bounded(40);
        const queries::CoinCorrection c = queries::correct_coin_stock(s, coin, total);
        // An unchanged total has nothing to carry into the test's record. Otherwise the result
        // names the product, which may be new to the test.
        if (!c.changed) return;
        if (!known.count(c.product_id)) {
            known[c.product_id] = {coin, SAR, 1.0, 0};
            live << c.product_id;
        }
        known[c.product_id].stock = total;
    };
    for (int k = 0; k < OPERATIONS; ++k) {
        const qint64 journal_before = max_id(fx, "stock_journal");
        const qint64 sales_before = max_id(fx, "sales");
        // The first six steps alternate entry and correction so that later checkouts have products
        // to draw from. After that, of ten equally likely values, 0 enters, 1 corrects, 2 to 6
        // sell, 7 and 8 buy back, and 9 deletes.
        const int pick = k < 6 ? (k % 2 ? 1 : 0) : rng.bounded(10);
        if (pick == 0) {
            enter(k);
        } else if (pick == 1) {
            correct();
        } else if (pick == 9) {
            // A piece that was never sold may go; its last count goes with it.
            QVector<qint64> unsold;
            for (qint64 id : live)
                if (!known[id].sold) unsold << id;
            // Skipping the step also skips the stamping at its end, which is fine because nothing
            // was written.
            if (unsold.isEmpty()) continue;
            const qint64 id = unsold[rng.bounded(int(unsold.size()))];
            queries::delete_product(s, id);
            known[id].deleted = true;
            // Matches the journal, where a deletion takes the count down to 0.
            known[id].stock = 0;
            live.removeAll(id);
        } else {
            if (live.isEmpty()) continue;
            const bool purchase = pick >= 7;
            QVector<queries::CheckoutLine> lines;
            const int n = 1 + rng.bounded(3);
            for (int i = 0; i < n; ++i) {
                // The same product may be drawn for several lines of one checkout. The loop after
                // the checkout therefore applies the lines one by one, in order.
                const qint64 id = live[rng.bounded(int(live.size()))];
                lines.push_back({id, QStringLiteral("B-%1").arg(id), known[id].name,
                                 1 + rng.bounded(3), 100.0});
            }
            queries::record_checkout(s,
                                     purchase ? TransactionMode::Purchase : TransactionMode::Sale,
                                     1, 100.0 * n, lines);
            for (const queries::CheckoutLine& l : lines) {
                Known& p = known[l.product_id];
                // Sales may push the stock below zero, but a buy-back starts from at least 0: with
                // -2 in stock, buying 3 gives 3, not 1.
                p.stock = purchase ? std::max(p.stock, 0) + l.quantity : p.stock - l.quantity;
                // Set for buy-backs too, since their lines refer to the product just as sale lines
                // do, and deletion must then leave it alone.
                p.sold = true;
            }
        }
        // Each step moves the time on by about five days, and the last, k = 79, lands exactly on
        // first + span. Multiplying before dividing keeps the seconds from being rounded away.
        stamp_after(fx, journal_before, sales_before, first.addSecs(span * (k + 1) / OPERATIONS));
    }

    // The journal agrees with itself and with the stock: each row's count follows from the
    // one before it, and each product's last count is its stock now.
    const QVector<Row> journal = journal_rows(fx);
    // Skipped steps and unchanged corrections write no row, so the exact number is open. This
    // guards against a nearly empty journal passing the checks below.
    QVERIFY(journal.size() > OPERATIONS / 2);
    std::map<qint64, int> last;
    for (const Row& r : journal) {
        // A product's first row starts from the map's default of 0. A buy-back that lifts the
        // stock from -2 to 3 must therefore be journalled as a change of 5, not 3.
        QCOMPARE(r.resulting, last[r.product_id] + r.change);
        last[r.product_id] = r.resulting;
        QCOMPARE(r.user, QStringLiteral("kasa.bir"));
    }
    for (const auto& [id, k] : known) {
        QCOMPARE(last[id], k.stock);
        const QVariant stored = fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {id});
        // A deleted product has no row left, so the query yields an invalid value.
        QCOMPARE(stored.isValid(), !k.deleted);
        if (!k.deleted) QCOMPARE(stored.toInt(), k.stock);
    }

    const ReportResult standard = run_stock(NOW);
    QVERIFY2(standard.error.isEmpty(), qPrintable(standard.error));
    for (const auto& [key, t] : report_stock::standard_instants(NOW)) {
        const StockPoint expected = replay_at(journal, known, t);
        // A key the report left out gives an empty point, which fails the comparison with both
        // points printed unless the replay is empty too.
        const StockPoint got = standard.stock.data.value(key);
        QVERIFY2(same_point(got, expected),
                 qPrintable(QStringLiteral("%1: report %2, replay %3")
                                .arg(key, describe(got), describe(expected))));
    }
    // Random instants test times other than the standard ones. Both ends are drawn independently,
    // so a may be later than b, and each is held against its own replay.
    for (int n = 0; n < 4; ++n) {
        const QDateTime a = first.addSecs(rng.bounded(span) + 1);
        const QDateTime b = first.addSecs(rng.bounded(span) + 1);
        const ReportResult cmp = run_stock(NOW, ReportsWorker::Range{a, b});
        QVERIFY2(cmp.error.isEmpty(), qPrintable(cmp.error));
        QVERIFY2(same_point({cmp.stock.bal_start, cmp.stock.s_start}, replay_at(journal, known, a)),
                 qPrintable(a.toString(Qt::ISODate)));
        QVERIFY2(same_point({cmp.stock.bal_end, cmp.stock.s_end}, replay_at(journal, known, b)),
                 qPrintable(b.toString(Qt::ISODate)));
    }
}

void TstStockJournal::each_change_writes_its_row_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("resulting");
    for (const char* b : {"sqlite", "mariadb"}) {
        // Each starts from a worked piece with 3 in stock and a Çeyrek count of 10.
        QTest::addRow("%s: stock entry", b) << b << "ENTRY" << 4 << 4;
        // A correction is given as a new total, and the journal keeps the difference: 7 - 10 = -3.
        QTest::addRow("%s: coin correction", b) << b << "CORRECTION" << -3 << 7;
        // Both checkout rows move two pieces: 3 - 2 = 1 here and 3 + 2 = 5 for the buy-back.
        QTest::addRow("%s: checkout line", b) << b << "SALE" << -2 << 1;
        QTest::addRow("%s: buy-back line", b) << b << "PURCHASE" << 2 << 5;
        QTest::addRow("%s: deletion", b) << b << "DELETE" << -3 << 0;
    }
}

void TstStockJournal::each_change_writes_its_row() {
    QFETCH(QString, cause);
    QFETCH(int, change);
    QFETCH(int, resulting);
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    Product piece = sample_product(QStringLiteral("BIL-10001"), 1, 3);
    queries::insert_stock_product(s, piece);
    queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 10);
    const qint64 coin =
        fx.scalar("SELECT id FROM products WHERE name = ?", {"Yeni Çeyrek"}).toLongLong();
    // Taken after the setup, whose entry and correction write rows of their own, so the query
    // below sees just the change under test.
    const qint64 before = max_id(fx, "stock_journal");
    qint64 product = piece.id;
    QString name = piece.name;
    qint64 source = 0;
    if (cause == "ENTRY") {
        Product more = sample_product(QStringLiteral("BIL-10002"), 1, 4);
        queries::insert_stock_product(s, more);
        product = more.id;
        name = more.name;
    } else if (cause == "CORRECTION") {
        queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 7);
        product = coin;
        name = QStringLiteral("Yeni Çeyrek");
    } else if (cause == "SALE" || cause == "PURCHASE") {
        source = queries::record_checkout(
                     s, cause == "SALE" ? TransactionMode::Sale : TransactionMode::Purchase, 1,
                     500.0, {{piece.id, piece.barcode, piece.name, 2, 250.0}})
                     .sale_id;
    } else {
        queries::delete_product(s, piece.id);
    }
    const QList<QVariantList> rows =
        fx.rows("SELECT product_id, quantity_change, resulting_quantity, cause, source_id, "
                "user_login, shop_id, product_name, grams FROM stock_journal WHERE id > ?",
                {before});
    QCOMPARE(rows.size(), 1);
    const QVariantList& r = rows.first();
    QCOMPARE(r[0].toLongLong(), product);
    QCOMPARE(r[1].toInt(), change);
    QCOMPARE(r[2].toInt(), resulting);
    QCOMPARE(r[3].toString(), cause);
    QCOMPARE(r[4].toLongLong(), source);
    QCOMPARE(r[5].toString(), QStringLiteral("ayse.yonetici"));
    QCOMPARE(r[6].toInt(), 1);
    // The grams of the change, as the report sums a worked piece's weight.
    if (product != coin) QCOMPARE(r[8].toDouble(), change * piece.weight_gr);
    // The name is stored in the journal itself, so it can still be read after the product's row is
    // gone.
    QCOMPARE(r[7].toString(), name);
    // The journal's count is the stock stored with it.
    if (cause != "DELETE")
        QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {product}).toInt(),
                 resulting);
}

void TstStockJournal::failed_write_leaves_no_row() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    Product piece = sample_product(QStringLiteral("BIL-20001"), 1, 3);
    queries::insert_stock_product(s, piece);
    queries::record_checkout(s, TransactionMode::Sale, 1, 100.0,
                             {{piece.id, piece.barcode, piece.name, 1, 100.0}});
    const auto rows = [&fx] { return fx.scalar("SELECT COUNT(*) FROM stock_journal").toInt(); };
    const int before = rows();
    // A sold piece cannot be deleted: the refusal takes its journal row with it.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, queries::delete_product(s, piece.id));
    QCOMPARE(rows(), before);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM stock_journal WHERE cause = 'DELETE'").toInt(), 0);
    // A checkout naming a piece deleted since its scan stores nothing, the journal included.
    Product other = sample_product(QStringLiteral("BIL-20002"), 1, 2);
    queries::insert_stock_product(s, other);
    const int after_entry = rows();
    QCOMPARE(after_entry, before + 1);
    // The first line is valid and the second names an id that does not exist. The failure must
    // therefore also undo what the first line had already changed.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, queries::record_checkout(s, TransactionMode::Sale, 1, 200.0,
                                                {{piece.id, piece.barcode, piece.name, 1, 100.0},
                                                 {other.id + 1000, QStringLiteral("BIL-X"),
                                                  QStringLiteral("X"), 1, 100.0}}));
    QCOMPARE(rows(), after_entry);
    // 3 entered less the 1 sold at the start; the refused checkout took nothing.
    QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {piece.id}).toInt(), 2);
}

void TstStockJournal::opening_rows_on_existing_database() {
    OPEN_BACKEND(fx);
    // A database of the version before the journal, with stock and a sale of its own.
    SessionLocal().close();
    fx.raw_exec("DROP TABLE stock_journal");
    const qint64 ring = add_product(fx, "Yüzük", "Yüzük", 2.5, 4);
    const qint64 coin = add_product(fx, "Yeni Çeyrek", SAR, 1.0, 12);
    const qint64 unknown = add_product(fx, "Eski", QVariant(), 3.0, QVariant());
    const qint64 other_shop = add_product(fx, "Kolye", "Kolye", 5.0, 2, 2);
    const qint64 sale = add_sale(fx, "SALE", NOW.addDays(-3), {{ring, 1}});
    schema::init_db();
    const QList<QVariantList> rows =
        fx.rows("SELECT product_id, shop_id, quantity_change, resulting_quantity, cause, "
                "source_id, user_login FROM stock_journal ORDER BY product_id");
    const QList<QVariantList> expected = {
        {ring, 1, 0, 4, "OPENING", sale, QVariant()},
        {coin, 1, 0, 12, "OPENING", sale, QVariant()},
        {unknown, 1, 0, 0, "OPENING", sale, QVariant()},
        {other_shop, 2, 0, 2, "OPENING", sale, QVariant()},
    };
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 6; ++c)
            QCOMPARE(rows[i][c].toString(), expected[i][c].toString());
        QVERIFY(rows[i][6].isNull());
    }
    // One moment for all of them.
    QCOMPARE(fx.scalar("SELECT COUNT(DISTINCT created_at) FROM stock_journal").toInt(), 1);
    // A second start adds nothing.
    schema::init_db();
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM stock_journal").toInt(), 4);
    // The sale before the opening still counts in the past as it did.
    fx.raw_exec("UPDATE stock_journal SET created_at = ?", {stamp(fx, NOW.addDays(-2))});
    stock_day_totals::rebuild(SessionLocal());
    SessionLocal().close();
    const ReportResult r = run_stock(NOW);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.stock.data.value("current").gram, 10.0);
    QCOMPARE(r.stock.data.value("daily").gram, 10.0);
    QCOMPARE(r.stock.data.value("weekly").gram, 12.5);
    QCOMPARE(r.stock.data.value("weekly").sarrafiye.value("Çeyrek"), 12);
}

void TstStockJournal::past_coins_after_correction() {
    OPEN_BACKEND(fx);
    Session& s = SessionLocal();
    s.close();
    // 55 Çeyrek on a database that had no journal; 2 of them were sold six days ago.
    fx.raw_exec("DROP TABLE stock_journal");
    // 55 is the count after the two coins of the next line were sold, because that sale is
    // inserted directly and does not touch the stock.
    const qint64 coin = add_product(fx, "Yeni Çeyrek", SAR, 1.0, 55, 1, "SAR-1001");
    add_sale(fx, "SALE", NOW.addDays(-6), {{coin, 2}});
    schema::init_db();
    // Journal id 0 selects all opening rows, while the highest sale id selects no sale, so the
    // sale stays at six days ago, before the opening.
    stamp_after(fx, 0, max_id(fx, "sales"), NOW.addDays(-5));
    // One sold through the counter two days ago: 54.
    qint64 journal = max_id(fx, "stock_journal");
    qint64 sales = max_id(fx, "sales");
    queries::record_checkout(
        s, TransactionMode::Sale, 1, 4000.0,
        {{coin, QStringLiteral("SAR-1001"), QStringLiteral("Yeni Çeyrek"), 1, 4000.0}});
    stamp_after(fx, journal, sales, NOW.addDays(-2));
    // Counted again this morning: 4 more than the stock said.
    journal = max_id(fx, "stock_journal");
    sales = max_id(fx, "sales");
    QVERIFY(queries::correct_coin_stock(s, QStringLiteral("Yeni Çeyrek"), 58).changed);
    stamp_after(fx, journal, sales, QDateTime(NOW.date(), QTime(9, 30)));

    const ReportResult r = run_stock(NOW);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.stock.data.value("current").sarrafiye.value("Çeyrek"), 58);
    // The end of yesterday comes before the correction of 9:30, so the count is still 55 - 1 = 54.
    QCOMPARE(r.stock.data.value("daily").sarrafiye.value("Çeyrek"), 54);
    // A week back precedes both sales: the opening count of 55 plus the 2 sold before it gives 57.
    // Working back from today's 58 through the sales alone would give 61, because the correction
    // is not a sale.
    QCOMPARE(r.stock.data.value("weekly").sarrafiye.value("Çeyrek"), 57);
    // Plain SQL over the journal gives the same count at the end of yesterday.
    QCOMPARE(fx.scalar("SELECT resulting_quantity FROM stock_journal WHERE product_id = ? AND "
                       "created_at <= ? ORDER BY id DESC LIMIT 1",
                       {coin, stamp(fx, QDateTime(NOW.date().addDays(-1), QTime(23, 59)))})
                 .toInt(),
             54);
    // The comparison reads the same.
    const ReportResult cmp =
        run_stock(NOW, ReportsWorker::Range{NOW.addDays(-1), QDateTime(NOW.date(), QTime(10, 0))});
    QVERIFY2(cmp.error.isEmpty(), qPrintable(cmp.error));
    // The range starts yesterday at noon, before the correction, and ends today at 10:00, half an
    // hour after it.
    QCOMPARE(cmp.stock.s_start.value("Çeyrek"), 54);
    QCOMPARE(cmp.stock.s_end.value("Çeyrek"), 58);
}

void TstStockJournal::counters_selling_one_piece_at_once() {
    OPEN_BACKEND(fx);
    Product piece = sample_product(QStringLiteral("BIL-30001"), 1, 100);
    queries::insert_stock_product(SessionLocal(), piece);
    SessionLocal().close();
    constexpr int COUNTERS = 3;
    constexpr int EACH = 12;
    // Shared by all threads, so writes go through the mutex. The main thread reads it after every
    // thread has ended.
    QStringList errors;
    QMutex mutex;
    QVector<QThread*> threads;
    // t is captured by value because the loop variable has moved on or is gone by the time a
    // thread runs. The rest is captured by reference and must outlive the threads.
    for (int t = 0; t < COUNTERS; ++t)
        threads << QThread::create([&, t] {
            // Fetched inside the thread, since a Qt database connection may be used only by the
            // thread that created it.
            Session& s = SessionLocal();
            s.set_user(QStringLiteral("kasa.%1").arg(t), QStringLiteral("staff"));
            for (int n = 0; n < EACH; ++n) {
                try {
                    queries::CheckoutResult r;
                    // A try that lost to another counter may be run again. Only a database error
                    // that outlasts the retries is caught and listed.
                    run_with_reconnect_retry(s, QStringLiteral("retry {attempt}"), [&](int) {
                        r = queries::record_checkout(
                            s, TransactionMode::Sale, 1, 100.0,
                            {{piece.id, piece.barcode, piece.name, 1 + t, 100.0}});
                    });
                } catch (const DatabaseError& e) {
                    QMutexLocker lock(&mutex);
                    errors << e.text();
                }
            }
            s.close();
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // Deleting a running QThread is fatal, and the threads still use this function's locals,
        // so each is waited for first.
        t->wait();
        delete t;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // In commit order every count follows from the one before: no two rows saw the same stock.
    const QVector<Row> journal = journal_rows(fx);
    // One entry row and 3 × 12 sales make 37 rows; a sale stored twice by a retry would show up
    // here.
    QCOMPARE(journal.size(), 1 + COUNTERS * EACH);
    int count = 0;
    for (const Row& r : journal) {
        QCOMPARE(r.resulting, count + r.change);
        count = r.resulting;
    }
    // Twelve rounds of 1 + 2 + 3 take 72 pieces, which leaves 28.
    QCOMPARE(count, 100 - EACH * (1 + 2 + 3));
    QCOMPARE(fx.scalar("SELECT stock_quantity FROM products WHERE id = ?", {piece.id}).toInt(),
             count);
}

// No widgets are involved, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstStockJournal)
#include "tst_stock_journal.moc"
