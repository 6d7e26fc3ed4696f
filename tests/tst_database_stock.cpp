// Stock-moving writes on SQLite and MariaDB: the checkout, coin products, atomic stock and
// balance changes under concurrency, fresh reads after other counters commit, and SQLite's
// readers and writers side by side.
#include "database/customer_queries.h"
#include "database/queries.h"
#include "models/sarrafiye_catalogue.h"
#include "tst_database_fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <array>
#include <atomic>

namespace {

// Inserts one product through the main session and returns its new id. Stock is stored as given,
// so a test can start from a negative count. Without a name the product is called "Ürün " plus its
// barcode, and checkout_stock_rules builds the same text again to check the short-stock names, so
// the two must change together.
qint64 add_product(const QString& barcode, int stock, int shop_id = 1, const QString& name = {}) {
    Product p;
    p.shop_id = shop_id;
    p.barcode = barcode;
    p.name = name.isEmpty() ? QStringLiteral("Ürün ") + barcode : name;
    p.category = QStringLiteral("Bilezik");
    p.weight_gr = 5.0;
    p.stock_quantity = stock;
    return queries::insert_product(db_manager.get_session(), p);
}

// Asks the fixture's own connection rather than the session under test, so it sees committed stock
// only. A write left in an open transaction would still show the old number here.
int stock_of(const DbFixture& fx, qint64 id) {
    return fx.scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {id})
        .toInt();
}

// Runs fn(counter, session) on two threads at once, each with a session of its own, as two
// counters would; returns what each of them threw (empty when nothing).
std::array<QString, 2> run_two_counters(const std::function<void(int counter, Session&)>& fn) {
    // One slot per thread: each counter writes its own element and the caller reads them after
    // both threads have ended, so no lock is needed.
    std::array<QString, 2> failures;
    QThread* threads[2];
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop moves on while the thread runs. failures and fn
        // are captured by reference, which holds only because this function waits for both threads
        // before it returns.
        threads[t] = QThread::create(
            [&, t] { failures[t] = DbFixture::run_in_thread([&](Session& s) { fn(t, s); }); });
        threads[t]->start();
    }
    // Both threads are started before the first wait, otherwise the counters would run one after
    // the other. The wait must also come before delete, since a QThread may not be destroyed while
    // it is running.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    return failures;
}

} // namespace

// Qt Test runs each "_data" slot first and then its test once per row. The backend column picks
// the database that OPEN_BACKEND opens as fx; the test then writes through queries:: on a session
// and checks the result with plain SQL through fx. The last test has no data slot because it opens
// SQLite itself.
class TstDatabaseStock : public QObject {
    Q_OBJECT

private slots:
    void checkout_stock_rules_data();
    void checkout_stock_rules();
    void checkout_stores_whole_cart_data() { VELMORA_BACKEND_ROWS(); }
    void checkout_stores_whole_cart();
    void checkout_with_deleted_product_stores_nothing_data();
    void checkout_with_deleted_product_stores_nothing();
    void checkout_refuses_quantity_below_one_data();
    void checkout_refuses_quantity_below_one();
    void checkout_product_on_several_lines_data();
    void checkout_product_on_several_lines();
    void checkout_of_a_long_cart_data() { VELMORA_BACKEND_ROWS(); }
    void checkout_of_a_long_cart();
    void coin_product_creation_data() { VELMORA_BACKEND_ROWS(); }
    void coin_product_creation();
    void concurrent_stock_changes_lose_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void concurrent_stock_changes_lose_nothing();
    void concurrent_balance_changes_lose_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void concurrent_balance_changes_lose_nothing();
    void reads_see_other_commits_data() { VELMORA_BACKEND_ROWS(); }
    void reads_see_other_commits();
    void sqlite_reader_and_writer_beside_open_write();
};

// The values streamed for a row must follow the order of the columns added here, after the
// backend, and the test fetches them by these exact names.
void TstDatabaseStock::checkout_stock_rules_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<int>("stock_before");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("stock_after");
    QTest::addColumn<bool>("short_listed");
    auto add = [](const char* name, const char* mode, const char* code, int before, int qty,
                  int after, bool short_listed) {
        add_backend_rows(QString::fromLatin1(name), [=](QTestData& r) {
            r << QString::fromLatin1(mode) << QString::fromLatin1(code) << before << qty << after
              << short_listed;
        });
    };
    // A sale takes the whole quantity even when stock runs out: 1 - 2 = -1, and the product is
    // listed as short. Short means the old stock was less than the quantity, so selling 2 of 2
    // leaves 0 and lists nothing.
    add("sale below zero", "SALE", "BLZ-00001", 1, 2, -1, true);
    add("sale from stock", "SALE", "BLZ-00001", 5, 2, 3, false);
    add("sale of the last pieces", "SALE", "BLZ-00001", 2, 2, 0, false);
    add("coin sale", "SALE", "CY-1", 0, 3, -3, true);
    // A buy-back first lifts a negative stock to zero and then adds the pieces: -3 becomes 0, then
    // 1. Plain addition would give -2.
    add("buy-back raises negative first", "PURCHASE", "BLZ-00001", -3, 1, 1, false);
    add("buy-back adds", "PURCHASE", "BLZ-00001", 4, 2, 6, false);
    // The stock of a "MAN-" barcode is not moved in either direction. It stays at 0 after a sale
    // without being listed as short, and at -2 after a purchase without being lifted to zero.
    add("manual piece sold", "SALE", "MAN-12345", 0, 1, 0, false);
    add("manual piece bought", "PURCHASE", "MAN-12345", -2, 3, -2, false);
}

void TstDatabaseStock::checkout_stock_rules() {
    OPEN_BACKEND(fx);
    QFETCH(QString, mode);
    QFETCH(QString, barcode);
    QFETCH(int, stock_before);
    QFETCH(int, quantity);
    QFETCH(int, stock_after);
    QFETCH(bool, short_listed);
    const qint64 id = add_product(barcode, stock_before);
    const QString name = QStringLiteral("Ürün ") + barcode;
    const double unit = quantity > 0 ? 1250.5 : 0.0;
    // The total is 2501.0 in every row, which matches only two pieces at 1250.5. Checkout takes
    // the total as handed over, and nothing below compares it with the line.
    const auto result =
        queries::record_checkout(db_manager.get_session(), *transaction_mode_from_text(mode), 1,
                                 2501.0, {{id, barcode, name, quantity, unit}});
    QCOMPARE(stock_of(fx, id), stock_after);
    QCOMPARE(result.short_stock_names, short_listed ? QStringList{name} : QStringList{});
    const QVariantList item = fx.rows(QStringLiteral("SELECT quantity, snapshot_price_per_unit, "
                                                     "profit_per_unit, sale_id FROM sale_items"))
                                  .value(0);
    QCOMPARE(item.value(0).toInt(), quantity);
    QCOMPARE(item.value(1).toDouble(), unit);
    QCOMPARE(item.value(2).toDouble(), 0.0);
    QCOMPARE(item.value(3).toLongLong(), result.sale_id);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT transaction_type FROM sales")).toString(), mode);
    // The checkout has to end its own transaction. One left open would keep its locks and hide
    // later commits of other counters from this session.
    QVERIFY(!db_manager.get_session().in_transaction());
}

void TstDatabaseStock::checkout_stores_whole_cart() {
    OPEN_BACKEND(fx);
    // Set before the first insert, because the queries on this session work for the active shop.
    // The products, the sale and its lines must all belong to shop 7.
    db_manager.set_shop_id(7);
    const qint64 a = add_product(QStringLiteral("A-1"), 1, 7, QStringLiteral("Burma Bilezik"));
    const qint64 b = add_product(QStringLiteral("B-1"), 10, 7, QStringLiteral("Yüzük"));
    const qint64 c = add_product(QStringLiteral("C-1"), 0, 7, QStringLiteral("Yeni Çeyrek"));
    // The stored date has whole seconds, so a sale made at 12:00:05.800 reads back as 12:00:05,
    // before the moment the test started. The two seconds of slack absorb that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const auto result = queries::record_checkout(
        db_manager.get_session(), TransactionMode::Sale, 7, 2950.5,
        {{a, QStringLiteral("A-1"), QStringLiteral("Burma Bilezik"), 2, 1000.25},
         {b, QStringLiteral("B-1"), QStringLiteral("Yüzük"), 1, 450.0},
         {c, QStringLiteral("C-1"), QStringLiteral("Yeni Çeyrek"), 1, 500.0}});
    // Names come in cart order, for the lines whose stock was too small: 1 of 2 wanted, then 0 of
    // 1. "Yüzük" with 10 in stock is left out.
    QCOMPARE(result.short_stock_names,
             (QStringList{QStringLiteral("Burma Bilezik"), QStringLiteral("Yeni Çeyrek")}));
    const QVariantList sale =
        fx.rows(QStringLiteral("SELECT id, shop_id, transaction_type, total_amount_tl, date "
                               "FROM sales"))
            .value(0);
    QCOMPARE(sale.value(0).toLongLong(), result.sale_id);
    QCOMPARE(sale.value(1).toInt(), 7);
    QCOMPARE(sale.value(3).toDouble(), 2950.5);
    // The value is read as a date on MariaDB but as text on SQLite, where it is cut to the 19
    // characters of the format because fromString() rejects trailing ones. The parsed text counts
    // as local time, so a date stored in UTC would miss the window below wherever the two differ.
    const QDateTime when = fx.mysql ? sale.value(4).toDateTime()
                                    : QDateTime::fromString(sale.value(4).toString().left(19),
                                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(when >= before && when <= QDateTime::currentDateTime().addSecs(2));
    const auto items =
        fx.rows(QStringLiteral("SELECT product_id, quantity, snapshot_price_per_unit, shop_id FROM "
                               "sale_items ORDER BY id"));
    // Checked before the indexing below: a failed QCOMPARE leaves the test, so items[0] is not
    // reached on an empty result.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].value(0).toLongLong(), a);
    QCOMPARE(items[0].value(2).toDouble(), 1000.25);
    for (const QVariantList& item : items)
        QCOMPARE(item.value(3).toInt(), 7);
    QCOMPARE(stock_of(fx, a), -1);
    QCOMPARE(stock_of(fx, b), 9);
    QCOMPARE(stock_of(fx, c), -1);
    // Read back through the sale's relationship.
    QCOMPARE(queries::items_of_sale(db_manager.get_session(), result.sale_id).size(), 3);
}

// Both kinds of barcode are needed. A "MAN-" line moves no stock, so a checkout that noticed the
// deleted product only by a stock update hitting no row would let that line through.
void TstDatabaseStock::checkout_with_deleted_product_stores_nothing_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("barcode");
    for (const char* mode : {"SALE", "PURCHASE"})
        for (const char* code : {"BLZ-00002", "MAN-00002"})
            add_backend_rows(
                QStringLiteral("%1 %2").arg(QLatin1String(mode), QLatin1String(code)),
                [=](QTestData& r) { r << QString::fromLatin1(mode) << QString::fromLatin1(code); });
}

void TstDatabaseStock::checkout_with_deleted_product_stores_nothing() {
    OPEN_BACKEND(fx);
    QFETCH(QString, mode);
    QFETCH(QString, barcode);
    // This product stands first in the cart with 2 pieces, so its stock may already have moved
    // when the second line fails. Without a rollback it would end at 3 after a sale or 7 after a
    // purchase instead of 5.
    const qint64 kept = add_product(QStringLiteral("BLZ-00001"), 5);
    const qint64 gone = add_product(barcode, 5, 1, QStringLiteral("Kayıp Kolye"));
    // Deleted by another counter after it was scanned into this cart.
    fx.raw_exec(QStringLiteral("DELETE FROM products WHERE id = ?"), {gone});
    try {
        queries::record_checkout(
            db_manager.get_session(), *transaction_mode_from_text(mode), 1, 100.0,
            {{kept, QStringLiteral("BLZ-00001"), QStringLiteral("Bilezik"), 2, 10.0},
             {gone, barcode, QStringLiteral("Kayıp Kolye"), 1, 80.0}});
        QFAIL("checkout stored a line of a deleted product");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("Kayıp Kolye")), qPrintable(e.text()));
        QVERIFY(!e.is_operational());
    }
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")).toInt(), 0);
    QCOMPARE(stock_of(fx, kept), 5);
    QVERIFY(!db_manager.get_session().in_transaction());
}

// A negative quantity is more than an empty line: selling -2 pieces from a stock of 5 would raise
// it to 7. Zero is the nearest value that must be refused.
void TstDatabaseStock::checkout_refuses_quantity_below_one_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("quantity");
    for (const char* mode : {"SALE", "PURCHASE"})
        for (int quantity : {0, -2})
            add_backend_rows(QStringLiteral("%1 %2").arg(QLatin1String(mode)).arg(quantity),
                             [=](QTestData& r) { r << QString::fromLatin1(mode) << quantity; });
}

void TstDatabaseStock::checkout_refuses_quantity_below_one() {
    OPEN_BACKEND(fx);
    QFETCH(QString, mode);
    QFETCH(int, quantity);
    const qint64 kept = add_product(QStringLiteral("BLZ-00001"), 5);
    const qint64 odd = add_product(QStringLiteral("BLZ-00002"), 5, 1, QStringLiteral("Eksi Kolye"));
    try {
        // The good line first: nothing of it may be stored either.
        queries::record_checkout(
            db_manager.get_session(), *transaction_mode_from_text(mode), 1, 100.0,
            {{kept, QStringLiteral("BLZ-00001"), QStringLiteral("Bilezik"), 1, 100.0},
             {odd, QStringLiteral("BLZ-00002"), QStringLiteral("Eksi Kolye"), quantity, 0.0}});
        QFAIL("checkout stored a line of fewer than one piece");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("Eksi Kolye")), qPrintable(e.text()));
    }
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")).toInt(), 0);
    QCOMPARE(stock_of(fx, kept), 5);
    QCOMPARE(stock_of(fx, odd), 5);
    QVERIFY(!db_manager.get_session().in_transaction());
}

// The short count goes by line, not by product. A stock of 1 goes to 0 and then -1, so only the
// second line is short; a stock of 0 goes to -1 and -2, and the same name is listed twice. The
// buy-back goes from -3 to 1 and then 2.
void TstDatabaseStock::checkout_product_on_several_lines_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stock_before");
    QTest::addColumn<int>("stock_after");
    QTest::addColumn<int>("short_count");
    // Two lines of one piece each, applied in cart order.
    add_backend_rows("sale, second line short", [](QTestData& r) { r << "SALE" << 1 << -1 << 1; });
    add_backend_rows("sale, both short", [](QTestData& r) { r << "SALE" << 0 << -2 << 2; });
    add_backend_rows("buy-back floor once", [](QTestData& r) { r << "PURCHASE" << -3 << 2 << 0; });
}

void TstDatabaseStock::checkout_product_on_several_lines() {
    OPEN_BACKEND(fx);
    QFETCH(QString, mode);
    QFETCH(int, stock_before);
    QFETCH(int, stock_after);
    QFETCH(int, short_count);
    const qint64 id =
        add_product(QStringLiteral("TWO-1"), stock_before, 1, QStringLiteral("İkili"));
    // Its line stands between the two lines of the other product, so those are not neighbours in
    // the cart. With 5 in stock it is never short and adds nothing to the short count.
    const qint64 other = add_product(QStringLiteral("ONE-1"), 5);
    const auto result = queries::record_checkout(
        db_manager.get_session(), *transaction_mode_from_text(mode), 1, 30.0,
        {{id, QStringLiteral("TWO-1"), QStringLiteral("İkili"), 1, 10.0},
         {other, QStringLiteral("ONE-1"), QStringLiteral("Tek"), 1, 10.0},
         {id, QStringLiteral("TWO-1"), QStringLiteral("İkili"), 1, 10.0}});
    QCOMPARE(stock_of(fx, id), stock_after);
    QCOMPARE(stock_of(fx, other), mode == QLatin1String("SALE") ? 4 : 6);
    QCOMPARE(result.short_stock_names.size(), short_count);
    // Repeated products are not merged: each cart line gets its own row in sale_items.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")).toInt(), 3);
}

void TstDatabaseStock::checkout_of_a_long_cart() {
    OPEN_BACKEND(fx);
    db_manager.set_shop_id(4);
    // Must be a multiple of three. Stocks run 0, 1, 2 in turn, so each occurs 150 times and the
    // integer divisions in the checks below come out exact.
    constexpr int LINES = 450;
    QVector<queries::CheckoutLine> lines;
    {
        // One transaction around all the inserts spares a commit per product. It is committed
        // before the checkout begins.
        Transaction t(db_manager.get_session());
        for (int i = 0; i < LINES; ++i) {
            const QString code = QStringLiteral("L-%1").arg(i);
            lines.append({add_product(code, i % 3, 4), code, code, 2, 1.5});
        }
        t.commit();
    }
    const auto result =
        queries::record_checkout(db_manager.get_session(), TransactionMode::Sale, 4, 1350, lines);
    QCOMPARE(result.short_stock_names.size(), 2 * LINES / 3); // stock 0 and 1 are short of 2
    QCOMPARE(result.short_stock_names.value(0), QStringLiteral("L-0"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE shop_id = 4")).toInt(),
             LINES);
    // 150 products of each stock make 450 pieces, and 450 lines of 2 take 900, which leaves -450
    // in all.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT SUM(stock_quantity) FROM products")).toInt(),
             (0 + 1 + 2) * LINES / 3 - 2 * LINES);
}

void TstDatabaseStock::coin_product_creation() {
    OPEN_BACKEND(fx);
    db_manager.set_shop_id(7);
    Session& s = db_manager.get_session();
    const Product first = queries::create_coin_product(s, QStringLiteral("Yeni Çeyrek"), 7);
    QVERIFY(!s.in_transaction());
    // Committed at once: the oracle connection sees it.
    const QVariantList row =
        fx.rows(QStringLiteral("SELECT barcode, name, category, weight_gr, base_purity, "
                               "stock_quantity, labor_milyem, shop_id FROM products WHERE id = ?"),
                {first.id})
            .value(0);
    QCOMPARE(row.value(0).toString(), QStringLiteral("CY-1"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(row.value(2).toString(), QStringLiteral("Sarrafiye"));
    QCOMPARE(row.value(3).toDouble(), 1.0);
    QCOMPARE(row.value(4).toDouble(), 0.916);
    QCOMPARE(row.value(5).toInt(), 0);
    QCOMPARE(row.value(6).toDouble(), 0.0);
    QCOMPARE(row.value(7).toInt(), 7);
    QCOMPARE(queries::find_product_by_name(s, QStringLiteral("Yeni Çeyrek"))->id, first.id);

    // The fixed code taken in this shop: a "SAR-" code instead.
    const QRegularExpression sar(QStringLiteral("^SAR-[1-9]\\d{3}$"));
    // Asking for the same coin again does not return the existing product: a second row is made,
    // under a different barcode.
    const Product second = queries::create_coin_product(s, QStringLiteral("Yeni Çeyrek"), 7);
    QVERIFY2(sar.match(second.barcode).hasMatch(), qPrintable(second.barcode));
    // Taken in another shop only: the fixed code is free here.
    add_product(QStringLiteral("TM-1"), 0, 3);
    QCOMPARE(queries::create_coin_product(s, QStringLiteral("Yeni Tam"), 7).barcode,
             QStringLiteral("TM-1"));
    // A name outside the catalogue always gets a "SAR-" code.
    const Product other = queries::create_coin_product(s, QStringLiteral("Beşli Altın"), 7);
    QVERIFY2(sar.match(other.barcode).hasMatch(), qPrintable(other.barcode));

    // With all but one "SAR-" code taken, the one left is found; with none left, an error.
    QStringList values;
    // The pattern allows 9000 codes, from 1000 to 9999. This list takes 8999 of them, and a single
    // INSERT stores them instead of one statement each.
    for (int n = 1000; n <= 9999; ++n)
        if (n != 4321) values << QStringLiteral("(7, 'SAR-%1', 'x')").arg(n);
    fx.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name) VALUES ") +
                values.join(QLatin1Char(',')));
    QCOMPARE(queries::create_coin_product(s, QStringLiteral("Ata Lira"), 7).barcode,
             QStringLiteral("ATA-1"));
    // "ATA-1" was used up by the call before, so this one falls back to a "SAR-" code. Drawing a
    // few numbers at random would nearly always miss the single free one, so the search has to
    // cover the whole range.
    QCOMPARE(queries::create_coin_product(s, QStringLiteral("Ata Lira"), 7).barcode,
             QStringLiteral("SAR-4321"));
    // This name has no fixed code and goes straight to the exhausted range, where the search must
    // end with an error rather than run on.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             queries::create_coin_product(s, QStringLiteral("Beşli Altın"), 7));
}

void TstDatabaseStock::concurrent_stock_changes_lose_nothing() {
    OPEN_BACKEND(fx);
    const qint64 id = add_product(QStringLiteral("HOT-1"), 1000);
    const qint64 bought = add_product(QStringLiteral("HOT-2"), -5);
    constexpr int ROUNDS = 40;
    // One list per thread, so the threads never touch the same one. take_stock returns the stock
    // from before its own change.
    QList<int> seen[2];
    const auto failures = run_two_counters([&](int t, Session& s) {
        for (int i = 0; i < ROUNDS; ++i) {
            seen[t] << queries::take_stock(s, id, 1);
            queries::add_purchased_stock(s, bought, 1);
        }
    });
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
    QCOMPARE(stock_of(fx, id), 1000 - 2 * ROUNDS);
    // -5 raised to 0 once, then one piece per round from either thread.
    QCOMPARE(stock_of(fx, bought), 2 * ROUNDS);
    // Each old stock was read under the row lock, so no value was seen twice.
    QSet<int> all;
    for (const auto& list : seen)
        for (int v : list)
            all.insert(v);
    QCOMPARE(all.size(), 2 * ROUNDS);
    // The smallest old value is 1000 - 80 + 1 = 921, seen by the last sale, which leaves 920.
    // Together with 80 different values this means that no step was skipped.
    QCOMPARE(*std::min_element(all.begin(), all.end()), 1000 - 2 * ROUNDS + 1);
}

void TstDatabaseStock::concurrent_balance_changes_lose_nothing() {
    OPEN_BACKEND(fx);
    Customer c;
    c.full_name = QStringLiteral("Hesap");
    queries::insert_customer(db_manager.get_session(), c);
    constexpr int ROUNDS = 40;
    // One counter adds 2.5 and the other takes 1.0, so 40 rounds end at 100 - 40 = 60. A change
    // written back from an outdated balance would leave a different sum.
    const auto failures = run_two_counters([&](int t, Session& s) {
        for (int i = 0; i < ROUNDS; ++i)
            queries::adjust_customer_balance(s, c.id, t == 0 ? 2.5 : -1.0);
    });
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(),
             ROUNDS * 1.5);
    // Only one customer exists, so this id matches no row. The change must be reported as an error
    // instead of updating nothing in silence.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, queries::adjust_customer_balance(db_manager.get_session(), c.id + 99, 1));
}

void TstDatabaseStock::reads_see_other_commits() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const qint64 id = add_product(QStringLiteral("R-1"), 5);
    QCOMPARE(queries::find_product_by_id(s, id)->stock_quantity, 5);
    // The read must not leave a transaction open. Under MariaDB's default isolation level, later
    // reads in it would keep the first snapshot and show 5 again.
    QVERIFY(!s.in_transaction());
    // Another counter sells two pieces and commits.
    fx.raw_exec(QStringLiteral("UPDATE products SET stock_quantity = 3 WHERE id = ?"), {id});
    QCOMPARE(queries::find_product_by_id(s, id)->stock_quantity, 3);
    QCOMPARE(queries::products_of_shop(s).value(0).stock_quantity, 3);
    // And a worker thread's session commits a checkout.
    const QString failure = DbFixture::run_in_thread([&](Session& w) {
        queries::record_checkout(w, TransactionMode::Sale, 1, 10, {{id, "R-1", "R", 1, 10}});
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(queries::find_product_by_barcode(s, QStringLiteral("R-1"))->stock_quantity, 2);
    // The database is new and this was its first sale, hence id 1.
    QCOMPARE(queries::items_of_sale(s, 1).size(), 1);
}

void TstDatabaseStock::sqlite_reader_and_writer_beside_open_write() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    Session& s = db_manager.get_session();
    const qint64 id = add_product(QStringLiteral("W-1"), 5);
    // Opened by hand so that the write lock stays held until the commit further down; both worker
    // threads below run against it.
    s.begin();
    queries::take_stock(s, id, 1); // joins the open transaction
    // A report worker reads while the counter's write is open: WAL serves the last commit.
    int read_stock = -99;
    QString failure = DbFixture::run_in_thread(
        [&](Session& w) { read_stock = queries::find_product_by_id(w, id)->stock_quantity; });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The open transaction has already taken one piece, but the worker must see the committed 5,
    // not 4.
    QCOMPARE(read_stock, 5);
    // A second writer waits for the lock instead of failing with "database is locked".
    std::atomic<bool> writer_done{false};
    std::atomic<qint64> writer_thread{0};
    // run_in_thread returns only when its work is done. Called directly it would block this
    // thread, which is the one that has to commit to release the lock, so it gets a thread around
    // it.
    QThread* writer = QThread::create([&] {
        failure = DbFixture::run_in_thread([&](Session& w) {
            // Stored before the write, because the check below needs the id of a thread that is
            // already waiting inside take_stock.
            writer_thread = testsupport::current_thread_id();
            queries::take_stock(w, id, 2);
        });
        writer_done = true;
    });
    writer->start();
    // Inside its write and asleep: blocked on the lock the open transaction holds.
    QTRY_VERIFY_WITH_TIMEOUT(writer_thread != 0 && testsupport::thread_sleeping(writer_thread),
                             testsupport::WAIT_MS);
    QVERIFY(!writer_done);
    s.commit();
    // The wait comes after the commit, since the writer cannot go on before it, and before failure
    // is read: that is a plain QString written by the other thread.
    writer->wait();
    delete writer;
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // 5 - 1 - 2 = 2. A writer that had worked from the stock before the commit would leave 3.
    QCOMPARE(stock_of(fx, id), 2);
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDatabaseStock)
#include "tst_database_stock.moc"
