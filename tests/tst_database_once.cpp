// The rules that keep the data layer honest on both backends: writes stored once under a key,
// deadlocks and lock waits run again, exact text comparison, lengths checked before writing,
// and the failure classification behind them.
#include "database/checkout_digest.h"
#include "database/checkout_mismatch.h"
#include "database/customer_queries.h"
#include "database/queries.h"
#include "database/write_once.h"
#include "models/schema.h"
#include "tst_database_fixture.h"

#include <QSemaphore>

namespace {

// A write of one product under the exactly-once rule; counts how often its body ran.
OnceResult store_piece(Session& s, const QString& key, const QString& barcode, int* runs) {
    // The lambda's result is what run_exactly_once stores with the key. A caller gets it back from
    // its first write, and gets the earlier write's result when the key is already there.
    return run_exactly_once(s, key, QStringLiteral("test"), 1, QStringLiteral("retrying..."),
                            [&](int) {
                                // The counter lives outside the database, so a run whose product
                                // is rolled back still counts.
                                ++*runs;
                                Product p = sample_product(barcode);
                                // The insert must come before the result is built, because it puts
                                // the new row's id into p.
                                queries::insert_product(s, p);
                                return OnceResult{p.id, QStringLiteral("note of ") + barcode};
                            });
}

// A deadlock error made by hand, so that a test can raise one at a chosen run on SQLite too. The
// kind is passed outright, since the code 1213 means a conflict only for MySQL.
DatabaseError conflict() {
    return DatabaseError(DatabaseError::Kind::Conflict,
                         QStringLiteral("1213: Deadlock found when trying to get lock"),
                         QStringLiteral("1213"));
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name plus _data. The tests of
// shared rules run on both backends, and those that need real row locks, collations or server
// variables open MariaDB alone. Each database test opens its own database, so row counts start
// from zero and the slots do not depend on their order.
class TstDatabaseOnce : public QObject {
    Q_OBJECT

private slots:
    void failure_kinds_data();
    void failure_kinds();

    void same_key_stores_once_data() { VELMORA_BACKEND_ROWS(); }
    void same_key_stores_once();
    void checkout_found_under_its_key_data() { VELMORA_BACKEND_ROWS(); }
    void checkout_found_under_its_key();
    void key_table_added_to_existing_database_data() { VELMORA_BACKEND_ROWS(); }
    void key_table_added_to_existing_database();
    void key_digest_added_to_existing_table_data() { VELMORA_BACKEND_ROWS(); }
    void key_digest_added_to_existing_table();
    void key_of_another_cart_is_no_success_data();
    void key_of_another_cart_is_no_success();

    void conflicts_run_again_data();
    void conflicts_run_again();
    void real_deadlock_is_run_again();
    void lock_wait_is_run_again();

    void exact_text_lookups_data();
    void exact_text_lookups();
    void padded_tables_are_converted();

    void too_long_text_is_refused_data();
    void too_long_text_is_refused();
    void session_is_strict();
};

// Each row pairs a raw error code with the backend it came from and the kind expected for it. The
// retry rules act on the kind, so a code in the wrong group would change which failures are run
// again.
void TstDatabaseOnce::failure_kinds_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("mysql");
    QTest::addColumn<int>("kind");
    using K = DatabaseError::Kind;
    // The kind travels as an int, so the enum needs no metatype declaration to be a test column.
    const auto row = [](const char* name, const char* code, bool mysql, K kind) {
        QTest::newRow(name) << QString::fromLatin1(code) << mysql << int(kind);
    };
    // The three Lost codes concern a connection that was open and then broke. 2003 below means
    // that none was made, which is why it has a kind of its own.
    row("gone away", "2006", true, K::Lost);
    row("lost during query", "2013", true, K::Lost);
    row("killed", "1927", true, K::Lost);
    row("refused", "2003", true, K::Unreachable);
    // InnoDB rolls back the whole transaction on a deadlock, but by default only the waiting
    // statement on a lock wait timeout. Both are one kind here, so the rerun has to start from a
    // fresh transaction in either case.
    row("deadlock", "1213", true, K::Conflict);
    row("lock wait", "1205", true, K::Conflict);
    row("duplicate key", "1062", true, K::Duplicate);
    row("data too long", "1406", true, K::Other);
    row("syntax", "1064", true, K::Other);
    row("sqlite unique", "2067", false, K::Duplicate);
    // A busy SQLite file counts as Unreachable and not as Conflict, although another writer's lock
    // causes it.
    row("sqlite busy", "5", false, K::Unreachable);
    // The same number as the deadlock above, but with mysql false: a code means nothing without
    // its backend.
    row("sqlite 1213 is no deadlock", "1213", false, K::Other);
    row("no code", "", true, K::Other);
}

void TstDatabaseOnce::failure_kinds() {
    QFETCH(QString, code);
    QFETCH(bool, mysql);
    QFETCH(int, kind);
    QCOMPARE(int(DatabaseError::kind_of_code(code, mysql)), kind);
}

void TstDatabaseOnce::same_key_stores_once() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // The caller makes the key before the write and keeps it for a repeat. A new key for the
    // second press would make it a second write.
    const QString key = new_operation_key();
    QCOMPARE(key.size(), 32);
    QVERIFY(key != new_operation_key());
    int runs = 0;
    const OnceResult first = store_piece(s, key, QStringLiteral("ONE"), &runs);
    QVERIFY(!first.stored_earlier);
    // A second press with the same key, as after an error whose outcome was unknown: the
    // body runs, the key refuses it, and the first write is reported.
    const OnceResult again = store_piece(s, key, QStringLiteral("TWO"), &runs);
    QVERIFY(again.stored_earlier);
    // TWO is inserted while ONE's row exists, so its own id would be a different one. Equal ids
    // show that the result comes from the stored key and not from the body that has just run.
    QCOMPARE(again.row_id, first.row_id);
    QCOMPARE(again.note, QStringLiteral("note of ONE"));
    // TWO's row went away with the refused key, because both belong to one transaction.
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT barcode FROM products"))),
             (QList<QStringList>{{QStringLiteral("ONE")}}));
    // The key row holds all that a repeated call needs to answer: the id and the note of the first
    // write. The refused attempt has changed neither.
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT op_key, operation, row_id, note FROM "
                                          "operation_keys"))),
             (QList<QStringList>{{key, QStringLiteral("test"), QString::number(first.row_id),
                                  QStringLiteral("note of ONE")}}));
    // A transaction left open by the refusal would take in the next write, which could then be
    // lost with it.
    QVERIFY(!s.in_transaction());
    // Another key is another write.
    store_piece(s, new_operation_key(), QStringLiteral("THREE"), &runs);
    // ONE and THREE are stored; TWO never was.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 2);
}

void TstDatabaseOnce::checkout_found_under_its_key() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // One piece in stock and two sold: the sale goes through, the stock falls to 1 - 2 = -1, and
    // the product's name is returned as short.
    Product p = sample_product(QStringLiteral("KOL-1"), 1, 1);
    queries::insert_product(s, p);
    queries::CheckoutLine line{p.id, p.barcode, p.name, 2, 150.0};
    const QString key = new_operation_key();
    const queries::CheckoutResult first =
        queries::record_checkout_once(s, key, TransactionMode::Sale, 1, 300.0, {line});
    QCOMPARE(first.short_stock_names, QStringList{p.name});
    QVERIFY(!first.stored_earlier);
    // The repeat passes the same key, line and total, so it counts as the same checkout and gets
    // the first one's answer.
    const queries::CheckoutResult again =
        queries::record_checkout_once(s, key, TransactionMode::Sale, 1, 300.0, {line});
    QVERIFY(again.stored_earlier);
    QCOMPARE(again.sale_id, first.sale_id);
    // The short stock warning is part of the stored answer, so a caller that missed the first
    // reply still gets it.
    QCOMPARE(again.short_stock_names, first.short_stock_names);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")).toInt(), 1);
    // A second deduction would have left -3.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products")).toInt(), -1);
}

void TstDatabaseOnce::key_table_added_to_existing_database() {
    // The empty setup leaves table creation to the test, which can then build an older state
    // before schema::init_db runs.
    OPEN_BACKEND(fx, DbFixture::Setup::Empty);
    Session& s = db_manager.get_session();
    // A shop database made before the key table existed.
    for (const schema::TableDefinition& t :
         schema::tables(fx.mysql ? schema::Dialect::Mysql : schema::Dialect::Sqlite)) {
        // All other tables come from the current definitions, so the key table is the only thing
        // missing.
        if (t.name == QLatin1String("operation_keys")) continue;
        s.exec(t.create_sql);
    }
    Product p = sample_product(QStringLiteral("OLD"));
    queries::insert_product(s, p);
    // Table creation runs over a database in use: it has to add the missing table and keep the
    // product row.
    schema::init_db();
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
    const QString key = new_operation_key();
    int runs = 0;
    store_piece(s, key, QStringLiteral("NEW"), &runs);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM operation_keys")).toInt(), 1);
    // The key is unique in the table itself, not only in the program.
    QSqlQuery dup(fx.raw());
    // This insert goes through the raw connection and so past run_exactly_once. Only the table's
    // own unique index can stop the repeated key, and that index is what decides between two
    // programs writing at once.
    QVERIFY(dup.prepare(QStringLiteral(
        "INSERT INTO operation_keys (shop_id, op_key, operation) VALUES (1, ?, 'x')")));
    dup.addBindValue(key);
    QVERIFY(!dup.exec());
    QVERIFY(dup.lastError().isValid());
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM operation_keys")).toInt(), 1);
}

void TstDatabaseOnce::key_digest_added_to_existing_table() {
    OPEN_BACKEND(fx, DbFixture::Setup::Empty);
    Session& s = db_manager.get_session();
    // A shop database whose key table was made before keys kept a digest, with a key in it.
    for (const schema::TableDefinition& t :
         schema::tables(fx.mysql ? schema::Dialect::Mysql : schema::Dialect::Sqlite)) {
        QString sql = t.create_sql;
        if (t.name == QLatin1String("operation_keys")) {
            // The column must be listed among the added ones as well as in the create statement.
            // The statement alone would not help a table that already exists.
            QVERIFY(t.added_columns.contains(QStringLiteral("digest")));
            // The older statement is made by dropping every line that mentions the digest. This
            // works only while the column has a line of its own and is not the last entry, since a
            // comma left before the closing bracket would be a syntax error.
            QStringList lines = sql.split(QLatin1Char('\n'));
            lines.removeIf([](const QString& l) { return l.contains(QLatin1String("digest")); });
            sql = lines.join(QLatin1Char('\n'));
        }
        s.exec(sql);
    }
    // A key stored without a digest, as the older table held them; the row id 7 is only a value to
    // recognise later.
    fx.raw_exec(QStringLiteral("INSERT INTO operation_keys (shop_id, op_key, operation, row_id) "
                               "VALUES (1, 'old', 'checkout', 7)"));
    schema::init_db();
    schema::init_db(); // the next start finds the column there
    // The old key keeps its row id and gets a null digest, as its cart can no longer be known.
    QCOMPARE(
        texts(fx.rows(QStringLiteral("SELECT op_key, row_id, digest IS NULL FROM "
                                     "operation_keys"))),
        (QList<QStringList>{{QStringLiteral("old"), QStringLiteral("7"), QStringLiteral("1")}}));
    Product p = sample_product(QStringLiteral("KOL-1"), 1, 3);
    queries::insert_product(s, p);
    const QVector<queries::CheckoutLine> lines{{p.id, p.barcode, p.name, 2, 150.0}};
    const QString key = new_operation_key();
    // A checkout after the upgrade fills the new column with the digest of its lines and total,
    // computed here a second time for comparison.
    queries::record_checkout_once(s, key, TransactionMode::Sale, 1, 300.0, lines);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT digest FROM operation_keys WHERE op_key = ?"), {key})
                 .toString(),
             queries::checkout_digest(lines, 300.0));
    QCOMPARE(queries::checkout_digest(lines, 300.0).size(), 64);
}

void TstDatabaseOnce::key_of_another_cart_is_no_success_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("change");
    for (const char* change : {"same cart", "same cart, outcome unknown before", "a line removed",
                               "a quantity changed", "a line added", "another total"})
        add_backend_rows(QString::fromLatin1(change),
                         [&](QTestData& row) { row << QString::fromLatin1(change); });
}

// A key that is already stored counts as success only for the same cart. The first checkout stores
// two lines worth 2 x 100 + 1 x 50 = 250. The second uses the same key with the cart named by the
// row, and must either return the first sale or throw CheckoutMismatch.
void TstDatabaseOnce::key_of_another_cart_is_no_success() {
    QFETCH(QString, change);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    Product a = sample_product(QStringLiteral("KOL-1"), 1, 5);
    Product b = sample_product(QStringLiteral("BIL-1"), 1, 5);
    queries::insert_product(s, a);
    queries::insert_product(s, b);
    const QVector<queries::CheckoutLine> stored{{a.id, a.barcode, a.name, 2, 100.0},
                                                {b.id, b.barcode, b.name, 1, 50.0}};
    const QString key = new_operation_key();
    const queries::CheckoutResult first =
        queries::record_checkout_once(s, key, TransactionMode::Sale, 1, 250.0, stored);

    // Each change also sets the total that fits the new lines, as a real cart would: 200 without
    // the second line, 150 with one piece of the first.
    QVector<queries::CheckoutLine> now = stored;
    double total = 250.0;
    if (change == QLatin1String("a line removed")) {
        now.removeLast();
        total = 200.0;
    } else if (change == QLatin1String("a quantity changed")) {
        now[0].quantity = 1;
        total = 150.0;
    } else if (change == QLatin1String("a line added")) {
        // The added line repeats one that is already in the cart, so the comparison must count
        // equal lines and not merely look for each product.
        now.append({b.id, b.barcode, b.name, 1, 50.0});
        total = 300.0;
    } else if (change == QLatin1String("another total")) {
        // The lines stay as they were, so the total alone has to make the cart a different one.
        total = 260.0;
    }
    // Two rows begin with "same cart"; the second of them also passes true as the last argument,
    // and must end in the same success.
    const bool same = change.startsWith(QLatin1String("same cart"));
    const bool unknown_before = change.endsWith(QLatin1String("unknown before"));
    try {
        // Reaching the checks after this call means that no mismatch was thrown, which is right
        // only for the same cart. The catch below checks the opposite.
        const queries::CheckoutResult again = queries::record_checkout_once(
            s, key, TransactionMode::Sale, 1, total, now, nullptr, unknown_before);
        QVERIFY2(same, "another cart was reported stored under the key");
        QVERIFY(again.stored_earlier);
        QCOMPARE(again.sale_id, first.sale_id);
    } catch (const CheckoutMismatch& e) {
        QVERIFY2(!same, qPrintable(e.text()));
        // The stored sale was found, so the outcome is known, and the error can name its id and
        // receipt number to the cashier.
        QVERIFY(!e.outcome_unknown());
        QCOMPARE(e.stored_sale_id(), first.sale_id);
        QVERIFY2(e.text().startsWith(
                     QStringLiteral("Önceki satış kaydedildi: Fiş No %1\n").arg(first.sale_id)),
                 qPrintable(e.text()));
    }
    QVERIFY(!s.in_transaction());
    // Only the first cart is stored, with its stock.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), 1);
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT product_id, quantity FROM sale_items ORDER BY "
                                          "id"))),
             (QList<QStringList>{{QString::number(a.id), QStringLiteral("2")},
                                 {QString::number(b.id), QStringLiteral("1")}}));
    // 5 - 2 = 3 and 5 - 1 = 4. Stock taken by a refused or repeated cart would show here even if
    // its sale row were gone.
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT stock_quantity FROM products ORDER BY id"))),
             (QList<QStringList>{{QStringLiteral("3")}, {QStringLiteral("4")}}));
}

// SQLite is enough for these rows, because the body throws the conflict itself. Each rule is tried
// at both sides of its limit: a write that fails MAX_CONFLICT_RERUNS times succeeds in its last
// allowed run, and one more failure is passed on to the caller.
void TstDatabaseOnce::conflicts_run_again_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("stored");
    for (const bool keyed : {false, true}) {
        const char* rule = keyed ? "exactly once" : "retry rule";
        QTest::addRow("%s: one deadlock", rule) << "sqlite" << keyed << 1 << true;
        QTest::addRow("%s: as many as allowed", rule)
            << "sqlite" << keyed << MAX_CONFLICT_RERUNS << true;
        QTest::addRow("%s: one too many", rule)
            << "sqlite" << keyed << MAX_CONFLICT_RERUNS + 1 << false;
    }
}

void TstDatabaseOnce::conflicts_run_again() {
    QFETCH(bool, keyed);
    QFETCH(int, failures);
    QFETCH(bool, stored);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    int runs = 0;
    const auto body = [&] {
        // The barcode carries the run's number, so the row left at the end tells which run was
        // committed.
        Product p = sample_product(QStringLiteral("RUN-%1").arg(runs));
        queries::insert_product(s, p);
        // The throw comes after the insert, so each failed run has a row to undo. With one
        // failure, run 0 inserts RUN-0 and throws, then run 1 inserts RUN-1 and returns.
        if (runs++ < failures) throw conflict();
        return p.id;
    };
    QString error;
    testsupport::StdoutCapture capture;
    try {
        // run_exactly_once supplies the transaction itself, as the key and the write must be
        // stored together. The plain retry rule does not, so its body opens one.
        if (keyed)
            run_exactly_once(s, new_operation_key(), QStringLiteral("test"), 1,
                             QStringLiteral("retrying..."), [&](int) {
                                 return OnceResult{body(), {}};
                             });
        else
            run_with_reconnect_retry(s, QStringLiteral("retrying..."), [&](int) {
                // The transaction is opened inside the body, so every run gets a new one. When
                // body() throws, commit() is skipped and the run's row is rolled back.
                Transaction t(s);
                body();
                t.commit();
            });
    } catch (const DatabaseError& e) {
        error = e.text();
    }
    // A conflict prints nothing: it is no lost connection.
    QCOMPARE(testsupport::program_output(capture).trimmed(), QString());
    // The first run plus its reruns: one failure gives 2 runs, and MAX_CONFLICT_RERUNS + 1
    // failures give MAX_CONFLICT_RERUNS + 1 runs, the last of which is not repeated.
    QCOMPARE(runs, std::min(failures, MAX_CONFLICT_RERUNS) + 1);
    QCOMPARE(error.isEmpty(), stored);
    // Only the last run's row, or none at all.
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT barcode FROM products"))),
             stored ? QList<QStringList>{{QStringLiteral("RUN-%1").arg(failures)}}
                    : QList<QStringList>{});
}

void TstDatabaseOnce::real_deadlock_is_run_again() {
    OPEN_MARIADB(fx);
    Product a = sample_product(QStringLiteral("A"), 1, 10);
    Product b = sample_product(QStringLiteral("B"), 1, 10);
    queries::insert_product(db_manager.get_session(), a);
    queries::insert_product(db_manager.get_session(), b);
    db_manager.get_session().close();

    // Two counters lock the same two rows in opposite orders; each waits until the other
    // holds its first row, so the second locks make a deadlock the server must break.
    QSemaphore first_locked;
    // Both threads count here, hence the atomic.
    std::atomic<int> runs{0};
    // The two ids are captured by value because the returned lambda outlives this call's
    // parameters. The semaphore and the counter are locals of the test and outlive both threads.
    const auto counter = [&](qint64 first, qint64 second) {
        return [&, first, second](Session& s) {
            run_with_reconnect_retry(s, QStringLiteral("retrying..."), [&](int attempt) {
                ++runs;
                Transaction t(s);
                // The update locks the first row until the transaction ends, which is what the
                // other counter will run into.
                queries::take_stock(s, first, 1);
                // Only the first attempts wait for each other. A rerun must not, since the other
                // counter may have finished by then.
                if (attempt == 0) {
                    first_locked.release();
                    // Each counter adds one permit and waits for two, so neither goes on before
                    // both hold their first row. The one that gets the two permits gives them back
                    // at once, or the other would wait here for good.
                    first_locked.acquire(2);
                    first_locked.release(2);
                }
                queries::take_stock(s, second, 1);
                t.commit();
            });
        };
    };
    QString error_a;
    // run_in_thread returns the error text only when its work is done, so the first counter needs
    // a thread around it to run at the same time as the second.
    QThread* other =
        QThread::create([&] { error_a = DbFixture::run_in_thread(counter(a.id, b.id)); });
    other->start();
    const QString error_b = DbFixture::run_in_thread(counter(b.id, a.id));
    // error_a is written by the other thread and may be read only after this wait.
    other->wait();
    delete other;
    QVERIFY2(error_a.isEmpty(), qPrintable(error_a));
    QVERIFY2(error_b.isEmpty(), qPrintable(error_b));
    // Two first attempts and one rerun.
    QCOMPARE(runs.load(), 3); // the victim ran twice
    // Each counter takes one piece of each product: 10 - 1 - 1 = 8. Had the victim's first
    // deduction survived the rollback, one product would show 7.
    QCOMPARE(fx.rows(QStringLiteral("SELECT stock_quantity FROM products ORDER BY id")),
             (QList<QVariantList>{{8}, {8}}));
}

void TstDatabaseOnce::lock_wait_is_run_again() {
    OPEN_MARIADB(fx);
    Product p = sample_product(QStringLiteral("HELD"), 1, 10);
    queries::insert_product(db_manager.get_session(), p);
    // Another counter holds the row until this one's first attempt has timed out.
    QSemaphore held;
    QSemaphore release;
    QThread* holder = QThread::create([&] {
        DbFixture::run_in_thread([&](Session& s) {
            Transaction t(s);
            queries::take_stock(s, p.id, 1);
            held.release();
            release.acquire();
            t.commit();
        });
    });
    holder->start();
    // Without this wait the first attempt might get the row before the holder does, and nothing
    // would time out.
    held.acquire();
    Session& s = db_manager.get_session();
    QList<int> attempts;
    QString error;
    try {
        run_with_reconnect_retry(s, QStringLiteral("retrying..."), [&](int attempt) {
            attempts << attempt;
            // Attempt 1 starts only after attempt 0 has failed, so the holder keeps the row for
            // the whole first wait. It is let go before this attempt asks for the row, which then
            // needs to wait only for the commit.
            if (attempt == 1) release.release();
            Transaction t(s);
            // A short wait for this test; the session's own limit is a few seconds.
            s.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            queries::take_stock(s, p.id, 2);
            t.commit();
        });
    } catch (const DatabaseError& e) {
        error = e.text();
    }
    // The holder uses the semaphores and the product of this function, so it must end before they
    // go out of scope.
    holder->wait();
    delete holder;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(attempts, (QList<int>{0, 1}));
    // 10 - 1 by the holder - 2 by this counter = 7. The timed-out attempt took nothing.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products")).toInt(), 7);
}

// Only "ABC" itself counts as equal for the barcode, the name and the in-use check. The code
// lookup also accepts "abc", but no form with a blank or a tab.
void TstDatabaseOnce::exact_text_lookups_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("found_by_code");
    const QList<std::pair<const char*, QString>> cases = {
        {"same", QStringLiteral("ABC")},
        {"trailing blank", QStringLiteral("ABC ")},
        {"two trailing blanks", QStringLiteral("ABC  ")},
        {"trailing tab", QStringLiteral("ABC\t")},
        {"other case", QStringLiteral("abc")},
        {"leading blank", QStringLiteral(" ABC")},
    };
    for (const auto& [name, wanted] : cases)
        add_backend_rows(QString::fromLatin1(name), [&, wanted = wanted](QTestData& row) {
            // The code lookup falls back to a match without regard to case, blanks still
            // counting.
            row << wanted << (wanted == QLatin1String("ABC"))
                << (wanted.compare(QLatin1String("ABC"), Qt::CaseInsensitive) == 0);
        });
}

void TstDatabaseOnce::exact_text_lookups() {
    QFETCH(QString, wanted);
    QFETCH(bool, found);
    QFETCH(bool, found_by_code);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    Product p = sample_product(QStringLiteral("ABC"));
    // The name gets the same text as the barcode, so one wanted text serves both lookups.
    p.name = QStringLiteral("ABC");
    queries::insert_product(s, p);
    QCOMPARE(queries::find_product_by_exact_barcode(s, wanted).has_value(), found);
    QCOMPARE(queries::find_product_by_barcode(s, wanted).has_value(), found_by_code);
    QCOMPARE(queries::find_product_by_name(s, wanted).has_value(), found);
    // The in-use check has no fallback: "abc" is reported free although the code lookup finds
    // "ABC" for it.
    QCOMPARE(queries::barcode_in_use(s, wanted), found);
}

void TstDatabaseOnce::padded_tables_are_converted() {
    OPEN_MARIADB(fx, DbFixture::Setup::Empty);
    Session& s = db_manager.get_session();
    // Tables as an older program made them: a padding binary collation.
    for (const schema::TableDefinition& t : schema::tables(schema::Dialect::Mysql))
        s.exec(QString(t.create_sql)
                   .replace(QLatin1String(schema::MYSQL_COLLATION), QLatin1String("utf8mb4_bin")));
    Product p = sample_product(QStringLiteral("ABC"));
    queries::insert_product(s, p);
    // A padding collation ignores trailing blanks, so "ABC " finds the product. This shows that
    // the tables really are in the old state before the conversion is tried.
    QVERIFY(queries::find_product_by_barcode(s, QStringLiteral("ABC ")).has_value());

    schema::init_db();
    QVERIFY(!queries::find_product_by_barcode(s, QStringLiteral("ABC ")).has_value());
    // The row has survived the conversion and is still found by its exact code.
    QCOMPARE(queries::find_product_by_barcode(s, QStringLiteral("ABC"))->name, p.name);
    // DISTINCT gives a single row only if every text column has the new collation. Columns without
    // text have none and are left out.
    QCOMPARE(texts(fx.rows(QStringLiteral("SELECT DISTINCT COLLATION_NAME FROM "
                                          "information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                          "DATABASE() AND COLLATION_NAME IS NOT NULL"))),
             (QList<QStringList>{{QLatin1String(schema::MYSQL_COLLATION)}}));
    // A second start finds nothing left to convert.
    testsupport::StdoutCapture capture;
    schema::init_db();
    // Nothing but the two usual lines is printed, so the second start reports no conversion.
    QCOMPARE(testsupport::program_output(capture).trimmed(),
             QStringLiteral("Initializing Database...\nDatabase Initialized."));
}

// Each field is tried at one character over its limit, for example 51 for a barcode of at most 50.
// The row with 100000 shows that the message gives the true length even far beyond the limit.
void TstDatabaseOnce::too_long_text_is_refused_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    const QList<std::tuple<const char*, int, QString>> cases = {
        {"barcode", 51,
         QStringLiteral("\"Barkod\" en fazla 50 karakter olabilir (girilen: 51 "
                        "karakter). Kayıt yapılmadı.")},
        {"barcode", 100000,
         QStringLiteral("\"Barkod\" en fazla 50 karakter olabilir (girilen: "
                        "100000 karakter). Kayıt yapılmadı.")},
        {"name", 201,
         QStringLiteral("\"Ürün Adı\" en fazla 200 karakter olabilir (girilen: 201 "
                        "karakter). Kayıt yapılmadı.")},
        {"full_name", 101,
         QStringLiteral("\"Ad Soyad\" en fazla 100 karakter olabilir (girilen: "
                        "101 karakter). Kayıt yapılmadı.")},
        {"description", 256,
         QStringLiteral("\"Açıklama\" en fazla 255 karakter olabilir "
                        "(girilen: 256 karakter). Kayıt yapılmadı.")},
    };
    for (const auto& [field, length, message] : cases)
        add_backend_rows(QStringLiteral("%1 %2").arg(QLatin1String(field)).arg(length),
                         [&, field = field, length = length, message = message](QTestData& row) {
                             row << QString::fromLatin1(field) << length << message;
                         });
}

void TstDatabaseOnce::too_long_text_is_refused() {
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(QString, message);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // The messages count characters: a count of bytes would report 102 for the 51 of the first
    // row.
    const QString text(length, QChar(0x015F)); // "ş": one character, two bytes
    Customer c;
    c.full_name = QStringLiteral("Ayşe Yılmaz");
    // This customer is stored before the unit of work, so it stays. The debt row below needs its
    // id.
    queries::insert_customer(s, c);
    QString error;
    try {
        // Inside one unit of work: the refusal leaves nothing of it behind.
        run_exactly_once(s, new_operation_key(), QStringLiteral("test"), 1, {}, [&](int) {
            // A valid write goes first, so that the refusal has something to undo.
            Product before = sample_product(QStringLiteral("FIRST"));
            queries::insert_product(s, before);
            if (field == QLatin1String("full_name")) {
                Customer too_long;
                too_long.full_name = text;
                queries::insert_customer(s, too_long);
            } else if (field == QLatin1String("description")) {
                CustomerTransaction t;
                t.customer_id = c.id;
                t.transaction_type = QStringLiteral("DEBT");
                t.amount = 10;
                t.description = text;
                queries::insert_customer_transaction(s, t);
            } else {
                // A product that is valid except for the one field under test.
                Product p = sample_product(QStringLiteral("OK"));
                (field == QLatin1String("name") ? p.name : p.barcode) = text;
                queries::insert_product(s, p);
            }
            return OnceResult{};
        });
    } catch (const DatabaseError& e) {
        error = e.text();
    }
    // The same text is expected on both backends, as it comes from the program's own check and not
    // from a database error.
    QCOMPARE(error, message);
    // FIRST is gone with the refused write, and below neither the debt nor the key remains. The
    // same key could thus be used again with a corrected text.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM operation_keys")).toInt(), 0);
}

// Strict mode makes the server reject a value that does not fit instead of cutting it with a
// warning. It is set per session, so it is read back over the program's own connection.
void TstDatabaseOnce::session_is_strict() {
    OPEN_MARIADB(fx);
    QSqlQuery q = db_manager.get_session().exec(
        QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.innodb_lock_wait_timeout"));
    QVERIFY(q.next());
    // The modes are split at the commas so that a whole name is compared, not a part of a longer
    // one.
    QVERIFY2(q.value(0).toString().split(',').contains(QStringLiteral("STRICT_ALL_TABLES")),
             qPrintable(q.value(0).toString()));
    // The server's own modes stay.
    QVERIFY2(q.value(0).toString().split(',').contains(QStringLiteral("NO_ENGINE_SUBSTITUTION")),
             qPrintable(q.value(0).toString()));
    // InnoDB waits 50 seconds by default, which is too long for a cashier; the session's own limit
    // has to be well below that.
    QVERIFY(q.value(1).toInt() < 8);
}

// The guiless main starts a core application without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDatabaseOnce)
#include "tst_database_once.moc"
