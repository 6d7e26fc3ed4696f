// Backup and restore on SQLite and MariaDB: a backup taken while four counters store
// checkouts is one consistent point of the shop; a restore gives back every table's rows;
// a cancel leaves no file and no half-restored database; a database with tables is refused.

#include "checkout_carts.h"
#include "database/backup_job.h"
#include "tst_backup_support.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <map>
#include <set>

using namespace backup_test;

namespace {

// Four counter threads run at once. The waits below are written as multiples of this number, so
// that they scale with it: 4 * COUNTERS is 16 checkouts and 2 * COUNTERS is 8.
constexpr int COUNTERS = 4;
// Each piece starts with the same known stock, so the expected stock in a backup can be worked out
// from the sales alone: after 37 pieces sold it is 1000000 - 37 = 999963.
constexpr int START_STOCK = 1000000;

// Shop 0 backs up the whole database, any other number only that shop. The options are those of an
// ordinary backup except for the step size.
BackupJob::Options backup_of(const DbFixture& fx, const QString& dir, int shop = 0) {
    BackupJob::Options o = BackupJob::backup_options(fx.url, dir, shop);
    // Small steps, so that even a small file takes several and a cancel comes in between.
    o.pages_per_step = 2;
    return o;
}

// What a counter handed to record_checkout for one sale. It is kept under the sale id that came
// back, and the restored rows are compared with it line by line.
struct Stored {
    QVector<queries::CheckoutLine> lines;
    bool before_backup = false; // committed before the backup started
};

} // namespace

class TstBackup : public QObject {
    Q_OBJECT
private slots:
    void backup_while_counters_sell_data() { VELMORA_BACKEND_ROWS(); }
    void backup_while_counters_sell();
    void restore_gives_back_every_table_data();
    void restore_gives_back_every_table();
    void cancel_leaves_nothing_data();
    void cancel_leaves_nothing();
    void shop_backup_follows_foreign_keys_data() { VELMORA_BACKEND_ROWS(); }
    void shop_backup_follows_foreign_keys();
    void restore_refuses_database_with_tables_data() { VELMORA_BACKEND_ROWS(); }
    void restore_refuses_database_with_tables();
};

void TstBackup::backup_while_counters_sell() {
    OPEN_BACKEND(fx);
    QVector<Piece> pieces = four_pieces(START_STOCK, START_STOCK, START_STOCK, START_STOCK);
    // The pieces are stored before any counter starts, since the threads read the pieces vector
    // without a lock and nothing changes it from here on.
    store_pieces(SessionLocal(), pieces);
    SessionLocal().close();

    // The mutex guards stored and errors, which all counters write. The flags and the count are
    // atomic because the main thread and the counters use them without that lock.
    QMutex mutex;
    std::map<qint64, Stored> stored;
    QStringList errors;
    std::atomic<bool> backup_started{false};
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    QVector<QThread*> threads;
    for (int t = 0; t < COUNTERS; ++t) {
        // The counter number is captured by value because the loop variable changes and ends while
        // the threads run. Everything else is captured by reference and must outlive them, which
        // join_on_failure sees to.
        threads << QThread::create([&, t] {
            // Each counter has its own fixed seed, 77 to 80, so the carts differ between counters
            // but each counter draws the same sequence in every run. How the counters interleave
            // still varies.
            QRandomGenerator rng(77 + t);
            // The session is fetched inside the thread and closed there, because a Qt SQL
            // connection may only be used by the thread that made it.
            Session& s = SessionLocal();
            while (!stop) {
                Stored st;
                st.lines = random_cart(pieces, rng);
                try {
                    const queries::CheckoutResult r = queries::record_checkout(
                        s, TransactionMode::Sale, 1, total_of(st.lines), st.lines);
                    // Read after the commit: false means the backup began after it.
                    st.before_backup = !backup_started;
                    // The lock is taken only once the checkout is over, so that the counters
                    // really sell side by side instead of queueing on the mutex.
                    QMutexLocker lock(&mutex);
                    stored[r.sale_id] = st;
                } catch (const DatabaseError& e) {
                    // An exception must not leave the thread function, so the error is noted as
                    // text and checked by the main thread after the join.
                    QMutexLocker lock(&mutex);
                    errors << QStringLiteral("counter %1: %2").arg(t).arg(e.text());
                }
                // Failed checkouts count too. The waits on this number then still end when the
                // database reports errors, and the error list shows the cause.
                ++done;
            }
            s.close();
        });
        threads.last()->start();
    }
    // Stops the counters, waits for each one and deletes it. Clearing the list makes a second call
    // do nothing, which matters because the scope guard calls it again after the explicit join.
    const auto join = [&] {
        stop = true;
        for (QThread* th : threads) {
            th->wait();
            delete th;
        }
        threads.clear();
    };
    // A failed QVERIFY returns from the test at once. The guard then joins the counters before the
    // locals they refer to are destroyed; it is declared after those locals and so runs first.
    const auto join_on_failure = qScopeGuard(join);
    // At least 16 checkouts are tried before the backup starts, so that there are earlier sales it
    // must contain.
    QTRY_VERIFY_WITH_TIMEOUT(done >= 4 * COUNTERS, testsupport::WAIT_MS);

    QTemporaryDir out;
    BackupJob job(backup_of(fx, out.path()));
    bool overlapped = false;
    int steps = 0;
    job.set_progress([&](qint64, qint64) {
        // Only the first progress report waits; later ones return at once, so the backup can run
        // to its end.
        if (++steps > 1) return;
        // Checkouts go on while the backup is under way: wait for some of them.
        const int at = done;
        // The limit keeps the backup from waiting forever if the counters stand still. The result
        // is taken from the count, not from the clock, so a timeout leaves overlapped false and
        // the test fails further down.
        QDeadlineTimer limit(testsupport::WAIT_MS);
        while (done < at + 2 * COUNTERS && !limit.hasExpired())
            QThread::yieldCurrentThread();
        overlapped = done >= at + 2 * COUNTERS;
    });
    // This must be set before run(). Set later, a sale committed after the backup's point could
    // still read false and would then be reported as lost. A sale that reads true proves nothing
    // either way and may be in the backup or not.
    backup_started = true;
    const BackupResult result = job.run();
    // Some checkouts certainly after the backup's point, so that it is not the last state.
    const int at_end = done;
    QTRY_VERIFY_WITH_TIMEOUT(done >= at_end + 2 * COUNTERS, testsupport::WAIT_MS);
    // From here on no counter runs, so stored and errors can be read without the mutex and the
    // source no longer changes.
    join();
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(overlapped);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    const BackupResult restored =
        BackupJob(BackupJob::restore_options(result.file, target.url)).run();
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QString error;
    QSqlDatabase db = target.open(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Every sale of the backup complete, as its counter stored it; no item without its sale.
    std::map<qint64, QVector<QVariantList>> items;
    // Ordered by id, so that the items of a sale come in the order they were inserted and can be
    // compared with the stored lines by index.
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT sale_id, product_id, quantity, snapshot_price_per_unit FROM sale_items "
                   "ORDER BY id"));
    while (q.next())
        items[q.value(0).toLongLong()] << QVariantList{q.value(1), q.value(2), q.value(3)};
    std::set<qint64> sales;
    QVERIFY(q.exec("SELECT id, total_amount_tl FROM sales"));
    std::map<qint64, int> sold;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        sales.insert(id);
        QVERIFY2(stored.count(id), qPrintable(QStringLiteral("sale %1 unknown").arg(id)));
        const Stored& st = stored.at(id);
        QCOMPARE(q.value(1).toDouble(), total_of(st.lines));
        // For a sale without items this adds an empty list, and the size check then fails. It adds
        // only ids that are already in sales, so the later search for items without a sale is not
        // disturbed.
        const QVector<QVariantList>& got = items[id];
        QCOMPARE(got.size(), st.lines.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i][0].toLongLong(), st.lines[i].product_id);
            QCOMPARE(got[i][1].toInt(), st.lines[i].quantity);
            QCOMPARE(got[i][2].toDouble(), st.lines[i].unit_price);
            // Adds up the pieces per product over all sales in the backup, including a product
            // that appears in several lines. The stock check below uses these sums.
            sold[st.lines[i].product_id] += st.lines[i].quantity;
        }
    }
    for (const auto& [sale_id, lines] : items)
        QVERIFY2(sales.count(sale_id), qPrintable(QStringLiteral("items of sale %1 without "
                                                                 "it")
                                                      .arg(sale_id)));
    // None lost: everything committed before the backup began is in it, and the backup is
    // a point in the middle, not the end.
    int before = 0;
    for (const auto& [id, st] : stored)
        if (st.before_backup) {
            ++before;
            QVERIFY2(sales.count(id), qPrintable(QStringLiteral("sale %1 lost").arg(id)));
        }
    QVERIFY(int(sales.size()) >= before);
    // Each restored sale was found in stored above, so a smaller number means that at least one
    // stored sale came after the backup's point.
    QVERIFY(sales.size() < stored.size());
    // The stock counts agree with the sales in the backup (the unlabelled piece never moves).
    for (const Piece& p : pieces) {
        QVERIFY(
            q.exec(QStringLiteral("SELECT stock_quantity FROM products WHERE id = %1").arg(p.id)));
        QVERIFY(q.next());
        const int expected =
            p.barcode.startsWith(QLatin1String("MAN-")) ? START_STOCK : START_STOCK - sold[p.id];
        QCOMPARE(q.value(0).toInt(), expected);
    }
    // Every row of every table is the source's row as it was (stock aside, checked above).
    const Contents now = contents(fx.raw(), &error, {QStringLiteral("stock_quantity")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Contents back = contents(db, &error, {QStringLiteral("stock_quantity")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back.keys(), now.keys());
    for (auto it = back.begin(); it != back.end(); ++it) {
        // The day totals are added to in place, like the stock: checked against the backup's
        // own journal below.
        if (it.key() == QLatin1String("stock_day_totals")) continue;
        const QStringList source_rows = now.value(it.key()).rows;
        const QSet<QString> source(source_rows.begin(), source_rows.end());
        for (const QString& row : it.value().rows)
            QVERIFY2(
                source.contains(row),
                qPrintable(QStringLiteral("%1: row not in the source: %2").arg(it.key(), row)));
    }
    // Both sums come from the restored database, so later sales in the source play no part.
    // COALESCE turns the NULL that SUM gives for no rows into 0.
    QVERIFY(q.exec(QStringLiteral("SELECT (SELECT COALESCE(SUM(pieces), 0) FROM stock_day_totals "
                                  "WHERE day <> ''), (SELECT COALESCE(SUM(quantity_change), 0) "
                                  "FROM stock_journal WHERE category IS NOT NULL)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), q.value(1).toLongLong());
}

void TstBackup::restore_gives_back_every_table_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("shop");
    // The column order matters: the backend comes first, and the lambda appends the shop as the
    // second value of the row.
    add_backend_rows(QStringLiteral("whole database"), [](QTestData& row) { row << 0; });
    add_backend_rows(QStringLiteral("shop 2"), [](QTestData& row) { row << 2; });
}

void TstBackup::restore_gives_back_every_table() {
    QFETCH(int, shop);
    OPEN_BACKEND(fx);
    const QString seeded = seed_two_shops(SessionLocal());
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    SessionLocal().close();

    QTemporaryDir out;
    // The limits are wide because a time kept in whole seconds can lie before the call. A backup
    // started at 12:00:05.9 may read back as 12:00:05.0, and the lowest time accepted is then
    // 12:00:03.9.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const BackupResult result = BackupJob(backup_of(fx, out.path(), shop)).run();
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    QVERIFY2(result.ok, qPrintable(result.error));
    // One finished file under its dated name, nothing else in the folder.
    QCOMPARE(files_in(out.path()), QStringList{QFileInfo(result.file).fileName()});
    // The name carries eight digits, a dash and six digits; the suffix depends on the backend, sql
    // for MariaDB and sqlite for SQLite.
    QVERIFY(QRegularExpression(
                QStringLiteral("^velmora-\\d{8}-\\d{6}\\.%1$").arg(fx.mysql ? "sql" : "sqlite"))
                .match(QFileInfo(result.file).fileName())
                .hasMatch());
    const std::optional<QDateTime> taken = BackupJob::taken_at(result.file);
    QVERIFY(taken);
    QVERIFY(*taken >= before.addSecs(-1) && *taken <= after);

    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    // Starting at -1 lets a first report of 0 pass. It also shows a callback that never ran, since
    // last_total would then not be above 0.
    qint64 last_done = -1;
    qint64 last_total = -1;
    BackupJob restore(BackupJob::restore_options(result.file, target.url));
    restore.set_progress([&](qint64 done, qint64 total) {
        // Progress may stand still but never go back or pass the total. A failure here leaves only
        // the lambda, yet it still marks the test as failed.
        QVERIFY(done >= last_done && done <= total);
        last_done = done;
        last_total = total;
    });
    const BackupResult restored = restore.run();
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QCOMPARE(last_done, last_total);
    QVERIFY(last_total > 0);

    QString error;
    QSqlDatabase db = target.open(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Nothing was sold since the backup, so unlike in the test with running counters the rows must
    // be equal, not just contained in the source.
    Contents expected = contents(fx.raw(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const qsizetype all_sales = expected.value(QStringLiteral("sales")).rows.size();
    if (shop > 0) {
        // Only the shop's rows of the tables that carry a shop; the others whole.
        for (TableRows& t : expected) {
            // A row is one text with its cells separated by the character 0x1f, in the order of
            // the columns. With the columns id and shop_id the index is 1, and a row of 7 and 2 is
            // kept for shop 2.
            const int column = int(t.columns.indexOf(QStringLiteral("shop_id")));
            if (column < 0) continue;
            QStringList kept;
            for (const QString& row : t.rows)
                if (row.split(QChar(0x1f)).at(column) == QString::number(shop)) kept << row;
            t.rows = kept;
        }
        // The filter must have removed some sales and, as checked next, left some. Otherwise a
        // backup that ignored the shop, or an empty one, could pass.
        QVERIFY(expected.value(QStringLiteral("sales")).rows.size() < all_sales);
    }
    QVERIFY(expected.value(QStringLiteral("sales")).rows.size() > 0);
    const Contents back = contents(db, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back.keys(), expected.keys());
    QVERIFY(!back.value(QStringLiteral("customer_transactions")).rows.isEmpty());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QCOMPARE(back[it.key()].rows, it.value().rows);
        QCOMPARE(checksum(back[it.key()]), checksum(it.value()));
    }
    // The triggers came along, and the record of the backup stayed in the backup.
    QCOMPARE(triggers_of(db, &error), triggers_of(fx.raw(), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!tables_of(db, &error).contains(QStringLiteral("velmora_backup_info")));
}

void TstBackup::cancel_leaves_nothing_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("restore");
    add_backend_rows(QStringLiteral("backup"), [](QTestData& row) { row << false; });
    add_backend_rows(QStringLiteral("restore"), [](QTestData& row) { row << true; });
}

void TstBackup::cancel_leaves_nothing() {
    QFETCH(bool, restore);
    OPEN_BACKEND(fx);
    // The data must be large enough that the first step is not the last one, or there would be
    // nothing left to cancel. The restore case checks this with done < t.
    const QString seeded = seed_bulk(fx, 8000);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));

    QTemporaryDir out;
    int steps = 0;
    qint64 total = 0;
    // Cancels from inside the progress callback, so the moment is fixed by the step and not by
    // timing. The callback keeps a reference to the job, which must therefore live until run()
    // returns.
    const auto cancel_after_first_step = [&](BackupJob& job) {
        job.set_progress([&](qint64, qint64 t) {
            total = t;
            if (++steps == 1) job.cancel();
        });
    };
    if (!restore) {
        BackupJob job(backup_of(fx, out.path()));
        cancel_after_first_step(job);
        const BackupResult r = job.run();
        QVERIFY(!r.ok);
        QVERIFY(r.cancelled);
        // A single step means that no further progress was reported once the job was cancelled.
        QCOMPARE(steps, 1);
        QCOMPARE(files_in(out.path()), QStringList());
        return;
    }
    // The restore case first needs a complete backup, so this job gets no callback and runs to its
    // end.
    const BackupResult backup = BackupJob(backup_of(fx, out.path())).run();
    QVERIFY2(backup.ok, qPrintable(backup.error));
    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    BackupJob job(BackupJob::restore_options(backup.file, target.url));
    job.set_progress([&](qint64 done, qint64 t) {
        total = t;
        // The first step, before the last: the restore is stopped in its middle.
        if (++steps == 1) {
            QVERIFY(done < t);
            job.cancel();
        }
    });
    const BackupResult r = job.run();
    QVERIFY(!r.ok);
    QVERIFY(r.cancelled);
    QCOMPARE(steps, 1);
    // On MariaDB the target database stays and must hold no tables. On SQLite the file itself must
    // be gone, which is checked by path because opening a missing SQLite file would create it.
    if (fx.mysql) {
        QString error;
        QSqlDatabase db = target.open(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(tables_of(db, &error), QStringList());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY(!QFileInfo::exists(target.sqlite_path()));
        QCOMPARE(files_in(target.folder()), QStringList());
    }
    // The backup itself is untouched and can still be restored.
    const BackupResult again = BackupJob(BackupJob::restore_options(backup.file, target.url)).run();
    QVERIFY2(again.ok, qPrintable(again.error));
}

// Tables the program may gain later: one keyed through customers, one through that table,
// and one of no shop at all.
void TstBackup::shop_backup_follows_foreign_keys() {
    OPEN_BACKEND(fx);
    const QString seeded = seed_two_shops(SessionLocal());
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    SessionLocal().close();
    // MariaDB keeps foreign keys only with an engine that supports them, such as InnoDB. SQLite
    // has no such clause, so nothing is added there.
    const QString engine = fx.mysql ? QStringLiteral(" ENGINE=InnoDB") : QString();
    fx.raw_exec(QStringLiteral("CREATE TABLE customer_notes (id INTEGER NOT NULL PRIMARY KEY, "
                               "customer_id INTEGER NOT NULL, note VARCHAR(100), FOREIGN KEY "
                               "(customer_id) REFERENCES customers (id))") +
                engine);
    fx.raw_exec(QStringLiteral("CREATE TABLE note_marks (id INTEGER NOT NULL PRIMARY KEY, "
                               "note_id INTEGER NOT NULL, FOREIGN KEY (note_id) REFERENCES "
                               "customer_notes (id))") +
                engine);
    fx.raw_exec(QStringLiteral("CREATE TABLE printer_names (id INTEGER NOT NULL PRIMARY KEY, "
                               "name VARCHAR(50))") +
                engine);
    // Both shops need customers, or the backup of shop 2 would have no foreign rows to leave out.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(DISTINCT shop_id) FROM customers")).toInt(), 2);
    QSqlQuery q = fx.raw_exec(QStringLiteral("SELECT id, shop_id FROM customers ORDER BY id"));
    QStringList expected_notes;
    QStringList expected_marks;
    while (q.next()) {
        // The keys are derived from the customer's id, so each row shows whose it is: customer 7
        // has note 70 and mark 700. Neither table has a shop_id, so the shop can only be found by
        // following the keys, for a mark through two tables.
        const qint64 id = q.value(0).toLongLong();
        fx.raw_exec(QStringLiteral("INSERT INTO customer_notes VALUES (?, ?, ?)"),
                    {id * 10, id, QStringLiteral("Not %1").arg(id)});
        fx.raw_exec(QStringLiteral("INSERT INTO note_marks VALUES (?, ?)"), {id * 100, id * 10});
        if (q.value(1).toInt() == 2) {
            expected_notes << QString::number(id * 10);
            expected_marks << QString::number(id * 100);
        }
    }
    // This table has no path to a shop, so both rows are expected in the backup of shop 2.
    fx.raw_exec(QStringLiteral("INSERT INTO printer_names VALUES (1, 'Kasa 1'), (2, 'Kasa 2')"));
    // A check that fails inside a called helper does not end this function, so the test stops here
    // if an earlier statement was marked as failed.
    QVERIFY(!QTest::currentTestFailed());

    QTemporaryDir out;
    const BackupResult backup = BackupJob(backup_of(fx, out.path(), 2)).run();
    QVERIFY2(backup.ok, qPrintable(backup.error));
    RestoreTarget target(fx.mysql);
    QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
    const BackupResult restored =
        BackupJob(BackupJob::restore_options(backup.file, target.url)).run();
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QString error;
    QSqlDatabase db = target.open(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Returns the ids as text in ascending order, the same order in which the expected lists were
    // filled. If the query fails, the error text becomes an entry, so the comparison fails and
    // shows the reason.
    const auto ids = [&](const QString& table) {
        QSqlQuery r(db);
        QStringList out_ids;
        if (!r.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)))
            out_ids << r.lastError().text();
        while (r.next())
            out_ids << r.value(0).toString();
        return out_ids;
    };
    QCOMPARE(ids(QStringLiteral("customer_notes")), expected_notes);
    QCOMPARE(ids(QStringLiteral("note_marks")), expected_marks);
    QCOMPARE(ids(QStringLiteral("printer_names")), (QStringList{"1", "2"}));
    // Two empty lists would also be equal, so this makes sure that shop 2 really had notes to
    // restore.
    QVERIFY(!expected_notes.isEmpty());
}

void TstBackup::restore_refuses_database_with_tables() {
    OPEN_BACKEND(fx);
    const QString seeded = seed_two_shops(SessionLocal());
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    SessionLocal().close();
    QTemporaryDir out;
    const BackupResult backup = BackupJob(backup_of(fx, out.path())).run();
    QVERIFY2(backup.ok, qPrintable(backup.error));
    QString error;
    // The contents are taken before the attempt, to show afterwards that the refusal changed no
    // row.
    const Contents before = contents(fx.raw(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The target is the source database itself, which still has all its tables.
    const BackupResult r = BackupJob(BackupJob::restore_options(backup.file, fx.url)).run();
    QVERIFY(!r.ok);
    QVERIFY(!r.cancelled);
    // The Turkish words mean "not empty". Matching them tells the refusal apart from a restore
    // that failed for some other reason.
    QVERIFY2(r.error.contains(QStringLiteral("boş değil")), qPrintable(r.error));
    const Contents after = contents(fx.raw(), &error);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(after[it.key()].rows, it.value().rows);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
