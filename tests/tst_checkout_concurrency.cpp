// Four counters selling and buying back the same pieces at once, each on its own connection.
// The stored rows must tell the same story as the checkouts replayed one by one in commit
// order: every sale complete, and every stock what the sale and purchase rules imply.

#include "checkout_carts.h"
#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "test_support.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <map>

namespace {

constexpr int THREADS = 4;
constexpr int CHECKOUTS_PER_THREAD = 50;

// What one committed checkout sent and what it was told, kept under its sale id until the replay.
struct Stored {
    QString type;
    QVector<queries::CheckoutLine> lines;
    QStringList short_names; // as the checkout reported them
};

} // namespace

class TstCheckoutConcurrency : public QObject {
    Q_OBJECT
private slots:
    void replay_matches_stored_rows();
};

void TstCheckoutConcurrency::replay_matches_stored_rows() {
    VELMORA_REQUIRE_MYSQL();
    const QString url = testsupport::create_mysql_database(QStringLiteral("conc"));
    // Declared first, so it runs last on each way out, including the early return of a failed
    // QVERIFY.
    const auto drop = qScopeGuard([&] { testsupport::drop_mysql_database(url); });
    db_manager.init_db(url);
    db_manager.set_shop_id(1);
    schema::init_db();

    QVector<Piece> pieces = four_pieces(2, 0, -1, 0);
    store_pieces(SessionLocal(), pieces);
    SessionLocal().close();

    QMutex mutex;
    std::map<qint64, Stored> stored;
    QStringList errors;
    QVector<QThread*> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The locals are captured by reference, so nothing may leave this function until each
        // thread has been waited for. The counter t changes as the loop runs and is copied.
        threads << QThread::create([&, t] {
            // Fixed seeds give each thread the same choices in each run; only the interleaving
            // varies.
            QRandomGenerator rng(1000 + t);
            // Called inside the thread, because a Qt SQL connection may only be used by the thread
            // that opened it.
            Session& s = SessionLocal();
            for (int n = 0; n < CHECKOUTS_PER_THREAD; ++n) {
                Stored st;
                st.type = rng.bounded(2) ? QStringLiteral("SALE") : QStringLiteral("PURCHASE");
                st.lines = random_cart(pieces, rng);
                const double total = total_of(st.lines);
                try {
                    const queries::CheckoutResult r = queries::record_checkout(
                        s, *transaction_mode_from_text(st.type), 1, total, st.lines);
                    st.short_names = r.short_stock_names;
                    // Locked only after the checkout has returned, so the mutex guards the map
                    // without making the checkouts take turns.
                    QMutexLocker lock(&mutex);
                    stored[r.sale_id] = st;
                } catch (const DatabaseError& e) {
                    QMutexLocker lock(&mutex);
                    // A failed QVERIFY would only return from this lambda, so errors are gathered
                    // as text and checked on the main thread.
                    errors
                        << QStringLiteral("thread %1 checkout %2: %3").arg(t).arg(n).arg(e.text());
                }
            }
            s.close();
        });
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // Deleting a running QThread aborts the program. Once all have ended, stored and errors
        // can be read without the mutex.
        th->wait();
        delete th;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // A sale id handed out twice would overwrite its entry and leave fewer than 200.
    QCOMPARE(int(stored.size()), THREADS * CHECKOUTS_PER_THREAD);

    const QString raw = QStringLiteral("conc_raw");
    QCOMPARE(testsupport::open_raw_connection(url, raw), QString());
    // Runs after the inner block has destroyed db and q, since removeDatabase needs the connection
    // to be out of use.
    const auto close_raw = qScopeGuard([&] { QSqlDatabase::removeDatabase(raw); });
    {
        QSqlDatabase db = QSqlDatabase::database(raw);
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT COUNT(*) FROM sales"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), THREADS * CHECKOUTS_PER_THREAD);

        // Every checkout with all of its items, as sent.
        std::map<qint64, QVector<QVariantList>> items;
        QVERIFY(q.exec("SELECT sale_id, product_id, quantity, snapshot_price_per_unit "
                       "FROM sale_items ORDER BY id"));
        while (q.next())
            items[q.value(0).toLongLong()] << QVariantList{q.value(1), q.value(2), q.value(3)};
        // The replay takes id order as commit order, which matters because the purchase rule below
        // makes the result depend on order.
        QVERIFY(q.exec("SELECT id, transaction_type FROM sales ORDER BY id"));
        std::map<qint64, int> stock;
        for (const Piece& p : pieces)
            stock[p.id] = p.start_stock;
        while (q.next()) {
            const qint64 sale_id = q.value(0).toLongLong();
            // With the equal counts checked above, finding each row here pairs rows and checkouts
            // one to one.
            QVERIFY2(stored.count(sale_id), qPrintable(QString::number(sale_id)));
            const Stored& st = stored.at(sale_id);
            QCOMPARE(q.value(1).toString(), st.type);
            // A sale without items gets an empty list here, and the size check catches it before
            // any indexing.
            const QVector<QVariantList>& got = items[sale_id];
            QCOMPARE(got.size(), st.lines.size());
            QStringList short_names;
            for (int i = 0; i < got.size(); ++i) {
                const queries::CheckoutLine& line = st.lines[i];
                QCOMPARE(got[i][0].toLongLong(), line.product_id);
                QCOMPARE(got[i][1].toInt(), line.quantity);
                // QCOMPARE compares doubles with a relative tolerance, not bit by bit.
                QCOMPARE(got[i][2].toDouble(), line.unit_price);
                // Replay in commit order with the stock rules.
                if (line.barcode.startsWith("MAN-")) continue;
                // A reference, so a later line for the same piece sees what the earlier one left.
                int& s = stock[line.product_id];
                if (st.type == "SALE") {
                    // A short sale still goes through: stock 1 less 3 is named and becomes -2.
                    if (s < line.quantity) short_names << line.name;
                    s -= line.quantity;
                } else {
                    // A purchase counts from zero when stock is negative: -2 plus 3 gives 3, not
                    // 1.
                    s = std::max(s, 0) + line.quantity;
                }
            }
            // The short-stock list came from the stock read under the lock.
            QCOMPARE(st.short_names, short_names);
        }
        for (const Piece& p : pieces) {
            QVERIFY(q.exec(
                QStringLiteral("SELECT stock_quantity FROM products WHERE id = %1").arg(p.id)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), stock[p.id]);
        }
        db.close();
    }
    SessionLocal().close();
}

QTEST_GUILESS_MAIN(TstCheckoutConcurrency)
#include "tst_checkout_concurrency.moc"
