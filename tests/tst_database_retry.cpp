// The reconnect rules against a really dropped MariaDB connection: the session's connection
// is killed from a second connection, as a server restart or an idle time-out would drop it.
#include "database/queries.h"
#include "tst_database_fixture.h"

namespace {

const QString CHECKOUT_LINE =
    QStringLiteral("Connection lost in checkout (attempt {attempt}), retrying...");
const QString CHECKOUT_PRINTED =
    QStringLiteral("Connection lost in checkout (attempt 0), retrying...\n");

qlonglong connection_id(Session& s) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT CONNECTION_ID()"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

bool process_listed(const DbFixture& fx, qlonglong id) {
    return fx.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                    "WHERE ID = ?"),
                     {id})
               .toInt() > 0;
}

// Kills the connection and waits until the server has let it go and our end has seen it
// closed (the FIN has crossed loopback), so the next statement meets a dead connection.
[[nodiscard]] bool kill_connection(const DbFixture& fx, qlonglong id) {
    // The client's end of the connection, as "127.0.0.1:PORT".
    const QString host =
        fx.scalar(QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = ?"),
                  {id})
            .toString();
    const quint16 port = host.mid(host.lastIndexOf(QLatin1Char(':')) + 1).toUShort();
    fx.raw_exec(QStringLiteral("KILL %1").arg(id));
    VERIFY2_OR_FALSE(port != 0, qPrintable(host));
    VERIFY_OR_FALSE(QTest::qWaitFor([&] { return !process_listed(fx, id); }, testsupport::WAIT_MS));
    VERIFY_OR_FALSE(
        QTest::qWaitFor([&] { return testsupport::tcp_peer_closed(port); }, testsupport::WAIT_MS));
    return true;
}

// How one call of run_with_reconnect_retry (with the checkout line) ended: the text of the
// DatabaseError it threw (empty when it returned), whether that error was operational, and
// what it printed meanwhile.
struct RetryRun {
    QString error;
    bool operational = false;
    QString printed;
};

RetryRun run_retry_captured(Session& s, const std::function<void(int attempt)>& body) {
    RetryRun run;
    testsupport::StdoutCapture capture;
    try {
        run_with_reconnect_retry(s, CHECKOUT_LINE, body);
    } catch (const DatabaseError& e) {
        run.error = e.text();
        run.operational = e.is_operational();
    }
    run.printed = capture.text();
    return run;
}

Product sample(const QString& barcode) {
    Product p;
    p.barcode = barcode;
    p.name = QStringLiteral("Ürün");
    return p;
}

} // namespace

class TstDatabaseRetry : public QObject {
    Q_OBJECT

private slots:
    void connection_killed_under_transaction_is_retried();
    void second_failure_is_reported();
    void connection_lost_during_query_is_not_retried();
    void error_without_2006_is_not_retried_data() { VELMORA_BACKEND_ROWS(); }
    void error_without_2006_is_not_retried();
    void dead_pooled_connection_is_replaced_unseen();
    void connect_failure_is_operational();
    void lock_wait_limit_from_url_data();
    void lock_wait_limit_from_url();
    void held_lock_ends_at_the_url_limit();
};

void TstDatabaseRetry::connection_killed_under_transaction_is_retried() {
    OPEN_MARIADB(fx);
    Session& s = db_manager.get_session();
    QList<int> attempts;
    QList<qlonglong> ids;
    const RetryRun run = run_retry_captured(s, [&](int attempt) {
        attempts << attempt;
        Transaction t(s);
        ids << connection_id(s);
        Product p = sample(QStringLiteral("TRY-%1").arg(attempt));
        queries::insert_product(s, p);
        if (attempt == 0) QVERIFY(kill_connection(fx, ids.last()));
        Product q = sample(QStringLiteral("TRY-%1-b").arg(attempt));
        queries::insert_product(s, q);
        t.commit();
    });
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(attempts, (QList<int>{0, 1}));
    QCOMPARE(run.printed, CHECKOUT_PRINTED);
    QVERIFY(ids[0] != ids[1]);
    // Only the second attempt's rows: the first went down with its connection.
    const auto rows = fx.rows(QStringLiteral("SELECT barcode FROM products ORDER BY id"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(0).toString(), QStringLiteral("TRY-1"));
    QCOMPARE(rows[1].value(0).toString(), QStringLiteral("TRY-1-b"));
    QVERIFY(!s.in_transaction());
}

void TstDatabaseRetry::second_failure_is_reported() {
    OPEN_MARIADB(fx);
    Session& s = db_manager.get_session();
    int runs = 0;
    const RetryRun run = run_retry_captured(s, [&](int) {
        ++runs;
        Transaction t(s);
        Product p = sample(QStringLiteral("X"));
        queries::insert_product(s, p);
        QVERIFY(kill_connection(fx, connection_id(s)));
        t.commit();
    });
    QVERIFY(run.operational);
    QCOMPARE(runs, 2);
    QCOMPARE(run.printed, CHECKOUT_PRINTED);
    QVERIFY2(run.error.startsWith(QLatin1String("2006")), qPrintable(run.error));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
    // The session recovers for the next unit of work.
    Product p = sample(QStringLiteral("AFTER"));
    queries::insert_product(s, p);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
}

void TstDatabaseRetry::connection_lost_during_query_is_not_retried() {
    OPEN_MARIADB(fx);
    Session& s = db_manager.get_session();
    int runs = 0;
    const RetryRun run = run_retry_captured(s, [&](int) {
        ++runs;
        Transaction t(s);
        const qlonglong id = connection_id(s);
        // Killed while the statement runs: the server may or may not have done it.
        QString killer_failure;
        QThread* killer = QThread::create([&] {
            const QString raw = QStringLiteral("killer");
            killer_failure = testsupport::open_raw_connection(fx.url, raw);
            {
                QSqlDatabase db = QSqlDatabase::database(raw, false);
                // Killed only once the statement is running on the server.
                if (!QTest::qWaitFor(
                        [&] {
                            QSqlQuery q(db);
                            q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema."
                                                  "PROCESSLIST WHERE ID = %1 AND INFO LIKE "
                                                  "'SELECT SLEEP%'")
                                       .arg(id));
                            return q.next() && q.value(0).toInt() > 0;
                        },
                        testsupport::WAIT_MS))
                    killer_failure =
                        QStringLiteral("SELECT SLEEP never showed in the process list");
                QSqlQuery(db).exec(QStringLiteral("KILL %1").arg(id));
                db.close();
            }
            QSqlDatabase::removeDatabase(raw);
        });
        killer->start();
        try {
            s.exec(QStringLiteral("SELECT SLEEP(10)"));
        } catch (...) {
            killer->wait();
            delete killer;
            throw;
        }
        killer->wait();
        delete killer;
        t.commit();
    });
    QVERIFY(run.operational);
    QCOMPARE(runs, 1);
    QCOMPARE(run.printed, QString());
    // A plain link reports 2013; a TLS link the same break as an unexpected end of its stream.
    QVERIFY2(run.error.startsWith(QLatin1String("2013")) ||
                 run.error.startsWith(QLatin1String("2026: TLS/SSL error: unexpected eof")),
             qPrintable(run.error));
}

void TstDatabaseRetry::error_without_2006_is_not_retried() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    int runs = 0;
    const RetryRun run = run_retry_captured(s, [&](int) {
        ++runs;
        Transaction t(s);
        Product p = sample(QStringLiteral("SYN"));
        queries::insert_product(s, p);
        s.exec(QStringLiteral("SELEC stock_quantity FROM products"));
        t.commit();
    });
    QVERIFY(!run.operational);
    QCOMPARE(runs, 1);
    QCOMPARE(run.printed, QString());
    // The native number leads the text.
    QVERIFY2(run.error.startsWith(fx.mysql ? QLatin1String("1064: ") : QLatin1String("1: ")),
             qPrintable(run.error));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
}

void TstDatabaseRetry::dead_pooled_connection_is_replaced_unseen() {
    OPEN_MARIADB(fx);
    Session& s = db_manager.get_session();
    Product p = sample(QStringLiteral("POOL-1"));
    queries::insert_product(s, p);
    const qlonglong before = connection_id(s);
    QVERIFY(kill_connection(fx, before));
    // Outside a transaction the checkout pings and reconnects: no error reaches the caller.
    QCOMPARE(queries::products_of_shop(s).size(), 1);
    const qlonglong after = connection_id(s);
    QVERIFY(after != before);
    QVERIFY(kill_connection(fx, after));
    {
        Transaction t(s);
        queries::take_stock(s, p.id, 1);
        t.commit();
    }
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products")).toInt(), 0);
}

void TstDatabaseRetry::connect_failure_is_operational() {
    // A refused connection fails at once with its native number, and it is no 2006.
    db_manager.init_db(QStringLiteral("mysql://u:p@127.0.0.1:1/jewelry_db"));
    Session& s = db_manager.get_session();
    int runs = 0;
    try {
        run_with_reconnect_retry(s, CHECKOUT_LINE, [&](int) {
            ++runs;
            Transaction t(s);
            t.commit();
        });
        QFAIL("a refused connection succeeded");
    } catch (const DatabaseError& e) {
        QVERIFY(e.is_operational());
        QVERIFY2(e.text().startsWith(QLatin1String("2002")) ||
                     e.text().startsWith(QLatin1String("2003")),
                 qPrintable(e.text()));
    }
    QCOMPARE(runs, 1);
}

void TstDatabaseRetry::lock_wait_limit_from_url_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("seconds");
    QTest::newRow("default") << "" << 5;
    QTest::newRow("given") << "lock_wait_timeout=2" << 2;
    QTest::newRow("among the others")
        << "connect_timeout=3&lock_wait_timeout=7&read_timeout=9&write_timeout=9" << 7;
}

void TstDatabaseRetry::lock_wait_limit_from_url() {
    QFETCH(QString, options);
    QFETCH(int, seconds);
    OPEN_MARIADB(fx);
    db_manager.init_db(testsupport::with_url_options(fx.url, options));
    Session& s = SessionLocal();
    QSqlQuery q = s.exec(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), seconds);
    q = QSqlQuery();
    s.close();
}

// A row another connection holds locked: the data layer's update gives up at the URL's lock
// wait limit with the server's lock-wait error, which leaves the connection usable.
void TstDatabaseRetry::held_lock_ends_at_the_url_limit() {
    OPEN_MARIADB(fx);
    Product p = sample(QStringLiteral("LOCKED"));
    queries::insert_product(SessionLocal(), p);
    SessionLocal().close();
    db_manager.init_db(
        testsupport::with_url_options(fx.url, QStringLiteral("lock_wait_timeout=1")));
    fx.raw_exec(QStringLiteral("START TRANSACTION"));
    fx.raw_exec(QStringLiteral("SELECT id FROM products WHERE id = ? FOR UPDATE"), {p.id});
    Session& s = SessionLocal();
    try {
        s.exec(QStringLiteral("UPDATE products SET stock_quantity = 2 WHERE id = ?"), {p.id});
        QFAIL("the update went through a held lock");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.native_code(), QStringLiteral("1205"));
        QVERIFY2(!e.is_operational(), qPrintable(e.text()));
    }
    fx.raw_exec(QStringLiteral("ROLLBACK"));
    s.exec(QStringLiteral("UPDATE products SET stock_quantity = 3 WHERE id = ?"), {p.id});
    s.close();
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {p.id})
                 .toInt(),
             3);
}

QTEST_GUILESS_MAIN(TstDatabaseRetry)
#include "tst_database_retry.moc"
