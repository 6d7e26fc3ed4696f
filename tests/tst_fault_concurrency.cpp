// Checkouts of several counters while connections are cut at random commands, and while the
// server is killed and started again: every checkout is stored exactly once, with all of its
// lines and stock changes, and an error is never shown for a checkout that was stored.
#include "checkout_carts.h"
#include "database/customer_queries.h"
#include "database/queries.h"
#include "database/stock_queries.h"
#include "database/write_once.h"
#include "private_mariadb.h"
#include "tst_fault_fixture.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QWaitCondition>
#include <atomic>
#include <map>

namespace {

constexpr int COUNTERS = 4;
constexpr int CHECKOUTS_PER_COUNTER = 40;
constexpr int START_STOCK = 100000;
// A cashier keeps pressing until the counter says the cart is stored. The cuts are aimed at
// whichever counter sends the next commands, so on a loaded machine one counter can meet
// several in a row; every press still stores the cart at most once.
constexpr int MAX_PRESSES = 40;

// One cart as a cashier handles it: press until the counter says it is stored.
struct CartRun {
    QString key;
    QVector<queries::CheckoutLine> lines;
    qint64 sale_id = 0;
    int presses = 0;
    bool definite_error_before = false; // an error that did not say the outcome was unknown
    bool unknown_before = false;
    bool stored_earlier = false;
    QStringList errors;
    bool error_unchecked = false;     // the last press showed a definite error
    bool error_though_stored = false; // ... and the database held the cart after it
};

// Whether the key is stored, read from the server itself (not through the relay).
bool key_stored(const QString& url, const QString& key) {
    const QString name = QStringLiteral("key_oracle_%1").arg(quintptr(QThread::currentThreadId()));
    bool stored = false;
    if (testsupport::open_raw_connection(url, name).isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(name));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM operation_keys WHERE op_key = ?"));
        q.addBindValue(key);
        stored = q.exec() && q.next() && q.value(0).toInt() > 0;
    }
    QSqlDatabase::removeDatabase(name);
    return stored;
}

// Presses the checkout of `run` once; true when it was reported stored. What a definite
// error left in the database is read before the next press (the server may be down just
// after it); nothing else writes under the cart's key meanwhile.
bool press(Session& s, CartRun& run, const QString& oracle_url) {
    if (run.error_unchecked && key_stored(oracle_url, run.key)) run.error_though_stored = true;
    run.error_unchecked = false;
    ++run.presses;
    try {
        const queries::CheckoutResult r = queries::record_checkout_once(
            s, run.key, TransactionMode::Sale, 1, total_of(run.lines), run.lines);
        run.sale_id = r.sale_id;
        run.stored_earlier = r.stored_earlier;
        return true;
    } catch (const DatabaseError& e) {
        run.errors << e.text();
        (e.outcome_unknown() ? run.unknown_before : run.definite_error_before) = true;
        run.error_unchecked = !e.outcome_unknown();
        return false;
    }
}

// Checks the stored rows against the carts with plain SQL and counts how they ended.
[[nodiscard]] bool check_stored(const QSqlDatabase& raw, const QVector<QVector<CartRun>>& counters,
                                const QVector<Piece>& pieces, FaultTally* tally) {
    std::map<qint64, QVector<QVariantList>> items;
    QSqlQuery q(raw);
    VERIFY_OR_FALSE(q.exec("SELECT sale_id, product_id, quantity, snapshot_price_per_unit FROM "
                           "sale_items ORDER BY id"));
    while (q.next())
        items[q.value(0).toLongLong()] << QVariantList{q.value(1), q.value(2), q.value(3)};
    std::map<QString, qint64> keys;
    VERIFY_OR_FALSE(q.exec("SELECT op_key, row_id FROM operation_keys"));
    while (q.next())
        keys[q.value(0).toString()] = q.value(1).toLongLong();
    VERIFY_OR_FALSE(q.exec("SELECT COUNT(*) FROM sales"));
    VERIFY_OR_FALSE(q.next());
    const int sales = q.value(0).toInt();

    std::map<qint64, int> sold;
    int carts = 0;
    for (const QVector<CartRun>& runs : counters) {
        for (const CartRun& run : runs) {
            ++carts;
            ++tally->attempts;
            VERIFY2_OR_FALSE(run.sale_id > 0, qPrintable(run.errors.join(QStringLiteral(" | "))));
            if (run.unknown_before) ++tally->unknown_shown;
            if (run.error_though_stored) ++tally->error_though_stored;
            if (!run.unknown_before && !run.definite_error_before) ++tally->stored_once;
            // An error that said "not stored", and the next press stored it afresh.
            if (run.definite_error_before && !run.unknown_before && !run.stored_earlier)
                ++tally->not_stored;
            COMPARE_OR_FALSE(keys[run.key], run.sale_id);
            const QVector<QVariantList>& got = items[run.sale_id];
            bool complete = got.size() == run.lines.size();
            for (int i = 0; complete && i < got.size(); ++i)
                complete = got[i][0].toLongLong() == run.lines[i].product_id &&
                           got[i][1].toInt() == run.lines[i].quantity &&
                           got[i][2].toDouble() == run.lines[i].unit_price;
            if (!complete) ++tally->partial;
            for (const queries::CheckoutLine& line : run.lines)
                if (!line.barcode.startsWith(QLatin1String("MAN-")))
                    sold[line.product_id] += line.quantity;
        }
    }
    if (sales > carts) tally->stored_twice += sales - carts;
    COMPARE_OR_FALSE(sales, carts);
    COMPARE_OR_FALSE(int(keys.size()), carts);
    for (const Piece& p : pieces) {
        VERIFY_OR_FALSE(
            q.exec(QStringLiteral("SELECT stock_quantity FROM products WHERE id = %1").arg(p.id)));
        VERIFY_OR_FALSE(q.next());
        if (q.value(0).toInt() != START_STOCK - sold[p.id]) ++tally->partial;
        COMPARE_OR_FALSE(q.value(0).toInt(), START_STOCK - sold[p.id]);
    }
    return true;
}

} // namespace

class TstFaultConcurrency : public QObject {
    Q_OBJECT

    FaultTally random_cuts_;
    FaultTally restarts_;

private slots:
    void stock_and_customer_entries_once_data();
    void stock_and_customer_entries_once();
    void random_cuts_under_four_counters();
    void strict_mode_on_a_loose_server();
    void killed_server_during_checkouts();
    void cleanupTestCase();
};

void TstFaultConcurrency::stock_and_customer_entries_once_data() {
    QTest::addColumn<bool>("stock");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<int>("how");
    for (const bool stock : {true, false})
        for (const char* statement :
             {stock ? "INSERT INTO products" : "UPDATE customers", "COMMIT"})
            for (FaultProxy::Cut how : {FaultProxy::Cut::BeforeSent, FaultProxy::Cut::AfterSent,
                                        FaultProxy::Cut::AfterAnswer})
                QTest::addRow("%s: %s / %d", stock ? "stock entry" : "customer payment", statement,
                              int(how))
                    << stock << QByteArray(statement) << int(how);
}

void TstFaultConcurrency::stock_and_customer_entries_once() {
    QFETCH(bool, stock);
    QFETCH(QByteArray, statement);
    QFETCH(int, how);
    OPEN_FAULTS(fx);
    Session& s = SessionLocal();
    Customer customer;
    customer.full_name = QStringLiteral("Ayşe Yılmaz");
    queries::insert_customer(s, customer);
    const QString key = new_operation_key();
    const auto enter = [&] {
        if (stock) {
            Product p;
            p.barcode = QStringLiteral("BIL-12345");
            p.name = QStringLiteral("Burma Bilezik");
            p.stock_quantity = 3;
            return queries::insert_stock_product_once(s, key, p) > 0;
        }
        CustomerTransaction t;
        t.customer_id = customer.id;
        t.transaction_type = QStringLiteral("PAYMENT");
        t.amount = 250.0;
        return queries::record_customer_transaction_once(s, key, t);
    };
    fx.proxy->cut_at_statement(statement, FaultProxy::Cut(how));
    // A lost answer is resolved by the key; the same entry saved again is found, not doubled.
    for (int press = 0; press < 2; ++press) {
        bool stored = false;
        try {
            stored = enter();
        } catch (const DatabaseError& e) {
            QFAIL(qPrintable(e.text()));
        }
        QVERIFY(stored);
        QVERIFY(fx.proxy->fired());
        QCOMPARE(
            fx.count(stock ? QStringLiteral("products") : QStringLiteral("customer_transactions")),
            1);
        QCOMPARE(fx.count(QStringLiteral("operation_keys")), 1);
    }
    if (!stock)
        QCOMPARE(fx.db.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(),
                 -250.0);
    s.close();
}

void TstFaultConcurrency::random_cuts_under_four_counters() {
    OPEN_FAULTS(fx);
    QVector<Piece> pieces = four_pieces(START_STOCK, START_STOCK, START_STOCK, START_STOCK);
    store_pieces(SessionLocal(), pieces);
    SessionLocal().close();

    std::atomic<int> running{COUNTERS};
    QVector<QVector<CartRun>> counters(COUNTERS);
    QVector<QThread*> threads;
    for (int c = 0; c < COUNTERS; ++c) {
        threads << QThread::create([&, c] {
            QRandomGenerator rng(7000 + c);
            Session& s = SessionLocal();
            for (int n = 0; n < CHECKOUTS_PER_COUNTER; ++n) {
                CartRun run;
                run.key = new_operation_key();
                run.lines = random_cart(pieces, rng);
                while (!press(s, run, fx.db.url) && run.presses < MAX_PRESSES) {
                }
                counters[c] << run;
            }
            s.close();
            --running;
        });
    }
    for (QThread* t : threads)
        t->start();
    // Cut one of the shared connections a random number of commands ahead, again and again.
    QRandomGenerator rng(99);
    int cuts = 0;
    while (running > 0) {
        fx.proxy->cut_after(1 + rng.bounded(40), FaultProxy::Cut(rng.bounded(3)));
        QVERIFY(QTest::qWaitFor([&] { return fx.proxy->fired() || running == 0; },
                                testsupport::WAIT_MS));
        if (fx.proxy->fired()) ++cuts;
    }
    fx.proxy->disarm();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    qInfo("%d connections cut", cuts);
    QVERIFY(cuts > 20);
    QVERIFY(check_stored(fx.db.raw(), counters, pieces, &random_cuts_));
}

void TstFaultConcurrency::strict_mode_on_a_loose_server() {
    // A server that would cut a long name to fit, as a loosely configured shop server does.
    PrivateMariaDb server({QStringLiteral("--sql-mode=")});
    const QString started = server.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    db_manager.init_db(server.url());
    schema::init_db();
    const QString raw_name = QStringLiteral("loose_raw");
    QCOMPARE(testsupport::open_raw_connection(server.url(), raw_name), QString());
    const auto remove_raw = qScopeGuard([&] { QSqlDatabase::removeDatabase(raw_name); });
    QSqlQuery raw(QSqlDatabase::database(raw_name));
    const QString too_long(201, QLatin1Char('n'));
    {
        // The server itself is loose: a plain connection gets the name cut to 200.
        QVERIFY(raw.exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name) VALUES (1, "
                                        "'RAW', '%1')")
                             .arg(too_long)));
        QVERIFY(raw.exec("SELECT CHAR_LENGTH(name) FROM products WHERE barcode = 'RAW'"));
        QVERIFY(raw.next());
        QCOMPARE(raw.value(0).toInt(), 200);
    }
    Session& s = SessionLocal();
    QSqlQuery mode = s.exec(QStringLiteral("SELECT @@SESSION.sql_mode"));
    QVERIFY(mode.next());
    QVERIFY2(mode.value(0).toString().split(',').contains("STRICT_ALL_TABLES"),
             qPrintable(mode.value(0).toString()));
    mode = QSqlQuery();
    // The program's own session refuses it, even past the length check.
    try {
        s.exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name) VALUES (1, ?, ?)"),
               {QStringLiteral("SQL"), too_long});
        QFAIL("a 201-character name was stored");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.native_code() == QLatin1String("1406"), qPrintable(e.text()));
    }
    Product p;
    p.barcode = QStringLiteral("TYPED");
    p.name = too_long;
    try {
        queries::insert_product(s, p);
        QFAIL("a 201-character name was stored");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.text(), QStringLiteral("\"Ürün Adı\" en fazla 200 karakter olabilir (girilen: "
                                          "201 karakter). Kayıt yapılmadı."));
    }
    QVERIFY(raw.exec("SELECT barcode FROM products ORDER BY id"));
    QVERIFY(raw.next());
    QCOMPARE(raw.value(0).toString(), QStringLiteral("RAW"));
    QVERIFY(!raw.next());
    raw = QSqlQuery();
    s.close();
}

void TstFaultConcurrency::killed_server_during_checkouts() {
    PrivateMariaDb server;
    const QString started = server.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    db_manager.init_db(server.url());
    schema::init_db();
    QVector<Piece> pieces = four_pieces(START_STOCK, START_STOCK, START_STOCK, START_STOCK);
    store_pieces(SessionLocal(), pieces);
    SessionLocal().close();

    // Restarts are counted; a counter whose press failed waits for the next restart.
    QMutex mutex;
    QWaitCondition restarted;
    int generation = 0;
    std::atomic<int> stored{0};
    std::atomic<bool> done{false};
    QVector<QVector<CartRun>> counters(1);
    QVector<bool> first_press_after_restart_ok;
    QString stuck;
    QThread* counter = QThread::create([&] {
        QRandomGenerator rng(4242);
        Session& s = SessionLocal();
        for (int n = 0; n < 3 * CHECKOUTS_PER_COUNTER; ++n) {
            CartRun run;
            run.key = new_operation_key();
            run.lines = random_cart(pieces, rng);
            for (;;) {
                int seen;
                {
                    QMutexLocker lock(&mutex);
                    seen = generation;
                }
                if (press(s, run, server.url())) break;
                QMutexLocker lock(&mutex);
                while (generation == seen)
                    if (!restarted.wait(&mutex, 120000)) {
                        stuck = run.errors.join(QStringLiteral(" | "));
                        done = true;
                        s.close();
                        return;
                    }
                lock.unlock();
                // The first press once the server is back must go through.
                const bool ok = press(s, run, server.url());
                first_press_after_restart_ok << ok;
                if (ok) break;
            }
            counters[0] << run;
            ++stored;
        }
        s.close();
        done = true;
    });
    counter->start();
    for (const int after : {CHECKOUTS_PER_COUNTER / 2, 2 * CHECKOUTS_PER_COUNTER}) {
        QVERIFY(QTest::qWaitFor([&] { return stored >= after || done; }, testsupport::WAIT_MS));
        server.kill();
        const QString again = server.restart();
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QMutexLocker lock(&mutex);
        ++generation;
        restarted.wakeAll();
    }
    counter->wait();
    delete counter;
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
    QVERIFY(!first_press_after_restart_ok.contains(false));

    const QString raw_name = QStringLiteral("restart_raw");
    QCOMPARE(testsupport::open_raw_connection(server.url(), raw_name), QString());
    const auto remove_raw = qScopeGuard([&] { QSqlDatabase::removeDatabase(raw_name); });
    QVERIFY(check_stored(QSqlDatabase::database(raw_name), counters, pieces, &restarts_));
}

void TstFaultConcurrency::cleanupTestCase() {
    qInfo("%s", qPrintable(random_cuts_.table(QStringLiteral("random cuts, 4 counters"))));
    qInfo("%s", qPrintable(restarts_.table(QStringLiteral("server killed and restarted"))));
    for (const FaultTally* t : {&random_cuts_, &restarts_}) {
        QCOMPARE(t->error_though_stored, 0);
        QCOMPARE(t->stored_twice, 0);
        QCOMPARE(t->partial, 0);
    }
}

QTEST_GUILESS_MAIN(TstFaultConcurrency)
#include "tst_fault_concurrency.moc"
