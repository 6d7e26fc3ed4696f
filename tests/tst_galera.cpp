// Three counters, each its own process on its own node of a three-node Galera cluster, selling
// and buying back the same pieces at once. Every checkout a counter reported stored must be in
// the database exactly once, as it was sent, on every node alike; and the stocks must be what
// the stored checkouts imply when replayed one by one in the cluster's commit order.

#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "database/write_once.h"
#include "galera_cluster.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int COUNTERS = 3;
constexpr int CHECKOUTS_PER_COUNTER = 100;

struct Piece {
    QString barcode;
    QString name;
    int start_stock = 0;
    qint64 id = 0;
};

struct Line {
    qint64 product_id = 0;
    int quantity = 0;
    double unit_price = 0;
    bool operator==(const Line&) const = default;
};

// One checkout as its counter reported it.
struct Reported {
    int counter = 0;
    QString type;
    QStringList short_names;
    QVector<Line> lines;
};

// One node's view of the shop after the run.
struct NodeRows {
    std::map<qint64, QString> sale_types;
    std::map<qint64, QVector<Line>> items;
    std::map<qint64, int> stocks;
    bool operator==(const NodeRows&) const = default;
};

QVector<Line> lines_of(const QJsonArray& array) {
    QVector<Line> out;
    for (const QJsonValue& v : array) {
        const QJsonArray l = v.toArray();
        out.append({l.at(0).toInteger(), l.at(1).toInt(), l.at(2).toDouble()});
    }
    return out;
}

} // namespace

class TstGalera : public QObject {
    Q_OBJECT

private:
    QStringList urls_; // the test database on node 1, 2 and 3
    QVector<Piece> pieces_;
    std::vector<QByteArray> outputs_; // what each counter printed so far

    // A fresh shop database on the cluster with a few shared pieces, made through node 1.
    bool make_shop() {
        QString error;
        urls_ = testsupport::create_galera_database(QStringLiteral("galera"), &error);
        if (urls_.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        db_manager.init_db(urls_.first());
        db_manager.set_shop_id(1);
        schema::init_db();
        pieces_ = {{"BIL-1", "Burma Bilezik", 3},
                   {"KOL-1", "Kolye", 0},
                   {"CY-1", "Yeni Çeyrek", -1},
                   {"MAN-77777", "Bozma Yüzük", 0}};
        SessionLocal().close();
        // The pieces go in as plain rows: the data layer is what the counters test.
        const QString conn = QStringLiteral("galera_pieces");
        if (!testsupport::open_raw_connection(urls_.first(), conn).isEmpty()) return false;
        bool inserted = true;
        {
            QSqlDatabase db = QSqlDatabase::database(conn);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                     "weight_gr, stock_quantity) VALUES (1, ?, ?, 'Bilezik', "
                                     "2.5, ?)"));
            for (Piece& p : pieces_) {
                q.addBindValue(p.barcode);
                q.addBindValue(p.name);
                q.addBindValue(p.start_stock);
                inserted = inserted && q.exec();
                p.id = q.lastInsertId().toLongLong();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
        if (!inserted) return false;
        // A node applies what another committed a moment later; the counters read the pieces
        // at their start, so every node must hold them first.
        for (int n = 0; n < urls_.size(); ++n) {
            if (int(read_node(urls_[n], QStringLiteral("galera_setup")).stocks.size()) !=
                pieces_.size()) {
                qWarning("node %d does not hold the pieces", n + 1);
                return false;
            }
        }
        return true;
    }

    // Starts one velmora_counter per URL; they run at the same time.
    std::vector<std::unique_ptr<QProcess>> start_counters(const QStringList& counter_urls) {
        std::vector<std::unique_ptr<QProcess>> counters;
        outputs_.assign(counter_urls.size(), QByteArray());
        for (int c = 0; c < counter_urls.size(); ++c) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcess* raw = p.get();
            connect(raw, &QProcess::readyReadStandardOutput, this,
                    [this, raw, c] { outputs_[c] += raw->readAllStandardOutput(); });
            p->start(testsupport::build_dir() + QStringLiteral("/bench/velmora_counter"),
                     {QStringLiteral("--seed"), QString::number(7000 + c),
                      QStringLiteral("--count"), QString::number(CHECKOUTS_PER_COUNTER)});
            p->write(counter_urls[c].toUtf8() + '\n');
            // Written now: a QProcess writes only while its own wait runs.
            p->waitForBytesWritten();
            p->closeWriteChannel();
            counters.push_back(std::move(p));
        }
        return counters;
    }

    // Waits for every counter and collects what each reported stored, by sale id.
    // How many checkouts counter c has reported stored so far.
    int stored_so_far(int c) const { return int(outputs_[c].count("\"sale\":")); }

    bool collect(std::vector<std::unique_ptr<QProcess>>& counters,
                 std::map<qint64, Reported>& stored, QString& why) {
        std::map<QString, int> failures; // tried again, as the cashier would
        for (int c = 0; c < int(counters.size()); ++c) {
            QProcess& p = *counters[c];
            // A counter may have ended already, while the test waited on something else.
            if (p.state() != QProcess::NotRunning) p.waitForFinished(300000);
            if (p.state() != QProcess::NotRunning || p.exitStatus() != QProcess::NormalExit ||
                p.exitCode() != 0) {
                why = QStringLiteral("counter %1 ended with %2%3")
                          .arg(c)
                          .arg(p.exitCode())
                          .arg(p.exitStatus() == QProcess::CrashExit ? QStringLiteral(" (crashed)")
                                                                     : QString());
                // Its last failure says why it gave up.
                outputs_[c] += p.readAllStandardOutput();
                const QList<QByteArray> lines = outputs_[c].trimmed().split('\n');
                if (!lines.isEmpty() && lines.last().contains("\"failed\""))
                    why += QStringLiteral(": ") + QString::fromUtf8(lines.last());
                for (auto& other : counters) {
                    other->kill();
                    other->waitForFinished();
                }
                return false;
            }
            outputs_[c] += p.readAllStandardOutput();
            for (const QByteArray& line : outputs_[c].split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.contains(QLatin1String("failed"))) ++failures[o.value("failed").toString()];
                if (!o.contains(QLatin1String("sale"))) continue; // diagnostics
                const qint64 sale = o.value(QLatin1String("sale")).toInteger();
                if (stored.count(sale)) {
                    why = QStringLiteral("sale id %1 reported twice").arg(sale);
                    return false;
                }
                Reported r;
                r.counter = c;
                r.type = o.value(QLatin1String("type")).toString();
                for (const QJsonValue& n : o.value(QLatin1String("short")).toArray())
                    r.short_names << n.toString();
                r.lines = lines_of(o.value(QLatin1String("lines")).toArray());
                stored[sale] = r;
            }
        }

        for (const auto& [text, count] : failures)
            qInfo("%d checkouts failed and were tried again: %s", count, qPrintable(text));
        return true;
    }

    // The shop's rows as one node holds them, read with plain SQL once the node has applied
    // everything the cluster committed before the read.
    static NodeRows read_node(const QString& url, const QString& connection) {
        NodeRows rows;
        if (!testsupport::open_raw_connection(url, connection).isEmpty()) return rows;
        {
            QSqlDatabase db = QSqlDatabase::database(connection);
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            q.exec(QStringLiteral("SELECT id, transaction_type FROM sales"));
            while (q.next())
                rows.sale_types[q.value(0).toLongLong()] = q.value(1).toString();
            q.exec(QStringLiteral("SELECT sale_id, product_id, quantity, snapshot_price_per_unit "
                                  "FROM sale_items ORDER BY id"));
            while (q.next())
                rows.items[q.value(0).toLongLong()].append(
                    {q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toDouble()});
            q.exec(QStringLiteral("SELECT id, stock_quantity FROM products"));
            while (q.next())
                rows.stocks[q.value(0).toLongLong()] = q.value(1).toInt();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return rows;
    }

    // Every node holds the same rows, exactly the reported checkouts, and stocks that equal
    // the replay of those checkouts in commit order with the sale and buy-back rules.
    [[nodiscard]] bool verify(const std::map<qint64, Reported>& stored, int expected) {
        COMPARE_OR_FALSE(int(stored.size()), expected);
        const NodeRows rows = read_node(urls_[0], QStringLiteral("galera_node1"));
        for (int n = 1; n < urls_.size(); ++n)
            VERIFY2_OR_FALSE(read_node(urls_[n], QStringLiteral("galera_node%1").arg(n + 1)) ==
                                 rows,
                             qPrintable(QStringLiteral("node %1 differs from node 1").arg(n + 1)));

        COMPARE_OR_FALSE(int(rows.sale_types.size()), expected);
        for (const auto& [sale, r] : stored) {
            VERIFY2_OR_FALSE(rows.sale_types.count(sale), qPrintable(QString::number(sale)));
            COMPARE_OR_FALSE(rows.sale_types.at(sale), r.type);
            COMPARE_OR_FALSE(rows.items.count(sale) ? rows.items.at(sale) : QVector<Line>(),
                             r.lines);
        }

        // The commit order from the binary logs of the first and the last node: the same.
        const QString db_name = QUrl(urls_[0]).path().mid(1);
        QString error;
        const QVector<qint64> order = testsupport::sales_in_commit_order(1, db_name, &error);
        VERIFY2_OR_FALSE(error.isEmpty(), qPrintable(error));
        COMPARE_OR_FALSE(testsupport::sales_in_commit_order(3, db_name, &error), order);
        COMPARE_OR_FALSE(int(order.size()), expected);

        std::map<qint64, int> stock;
        std::map<qint64, const Piece*> piece;
        for (const Piece& p : pieces_) {
            stock[p.id] = p.start_stock;
            piece[p.id] = &p;
        }
        for (const qint64 sale : order) {
            VERIFY2_OR_FALSE(stored.count(sale),
                             qPrintable(QStringLiteral("sale %1 not reported").arg(sale)));
            const Reported& r = stored.at(sale);
            QStringList short_names;
            for (const Line& l : r.lines) {
                const Piece& p = *piece.at(l.product_id);
                if (p.barcode.startsWith(QLatin1String("MAN-"))) continue;
                int& s = stock[l.product_id];
                if (r.type == QLatin1String("SALE")) {
                    if (s < l.quantity) short_names << p.name;
                    s -= l.quantity;
                } else {
                    s = std::max(s, 0) + l.quantity;
                }
            }
            // What the counter told the cashier came from the stock its commit saw.
            COMPARE_OR_FALSE(r.short_names, short_names);
        }
        COMPARE_OR_FALSE(rows.stocks, stock);
        return true;
    }

private slots:
    void cleanup() {
        // A failed case may leave node 2 down; the next case needs all three.
        if (!testsupport::galera_server_urls().isEmpty() && !testsupport::galera_node_running(2))
            QCOMPARE(testsupport::restart_galera_node(2), QString());
        if (db_manager.is_open()) SessionLocal().close();
        if (!urls_.isEmpty()) testsupport::drop_mysql_database(urls_.first());
        urls_.clear();
    }

    void one_counter_on_each_node() {
        VELMORA_REQUIRE_GALERA();
        QVERIFY(make_shop());
        auto counters = start_counters(urls_);
        std::map<qint64, Reported> stored;
        QString why;
        QVERIFY2(collect(counters, stored, why), qPrintable(why));
        QVERIFY(verify(stored, COUNTERS * CHECKOUTS_PER_COUNTER));
    }

    // A node cut off from the others refuses all work ("WSREP has not yet prepared node",
    // 1047): a checkout on a session held there runs again on the next server of the list,
    // is stored once, and new connections start there too.
    void node_out_of_its_cluster_is_left() {
        VELMORA_REQUIRE_GALERA();
        QVERIFY(make_shop());
        db_manager.init_db(testsupport::host_list_url({urls_[2], urls_[0], urls_[1]}));
        db_manager.set_shop_id(1);
        Session& s = SessionLocal();
        QCOMPARE(int(queries::products_of_shop(s).size()), int(pieces_.size()));
        QCOMPARE(s.connection().port(), QUrl(urls_[2]).port());

        QCOMPARE(testsupport::isolate_galera_node(3, true), QString());
        const auto rejoin = qScopeGuard([] {
            const QString back = testsupport::isolate_galera_node(3, false);
            if (!back.isEmpty()) qWarning("%s", qPrintable(back));
        });
        const queries::CheckoutLine line{pieces_[0].id, pieces_[0].barcode, pieces_[0].name, 1,
                                         150.0};
        const queries::CheckoutResult r = queries::record_checkout_once(
            s, new_operation_key(), TransactionMode::Sale, 1, 150.0, {line});
        QCOMPARE(s.connection().port(), QUrl(urls_[0]).port());
        s.close();
        QCOMPARE(s.connection().port(), QUrl(urls_[0]).port());
        s.close();

        const NodeRows rows = read_node(urls_[0], QStringLiteral("galera_node1"));
        QCOMPARE(int(rows.sale_types.size()), 1);
        QCOMPARE(rows.sale_types.count(r.sale_id), size_t(1));
        QCOMPARE(rows.stocks.at(pieces_[0].id), pieces_[0].start_stock - 1);
    }

    // Node 2 killed while its counter sells, and started again: the counter goes on on the
    // next server of its list, nothing is lost or stored twice, and node 2 rejoins with the
    // same rows as the others.
    void node_killed_and_started_again() {
        VELMORA_REQUIRE_GALERA();
        QVERIFY(make_shop());
        QStringList lists; // counter k starts on node k, the other nodes after it
        for (int k = 0; k < COUNTERS; ++k)
            lists << testsupport::host_list_url(
                {urls_[k], urls_[(k + 1) % COUNTERS], urls_[(k + 2) % COUNTERS]});
        auto counters = start_counters(lists);
        QTRY_VERIFY_WITH_TIMEOUT(stored_so_far(1) >= CHECKOUTS_PER_COUNTER / 4, 120000);
        QVERIFY(testsupport::kill_galera_node(2));
        const int before = stored_so_far(1);
        QTRY_VERIFY_WITH_TIMEOUT(stored_so_far(1) >= before + CHECKOUTS_PER_COUNTER / 4, 120000);
        const QString restarted = testsupport::restart_galera_node(2);
        QVERIFY2(restarted.isEmpty(), qPrintable(restarted));

        std::map<qint64, Reported> stored;
        QString why;
        QVERIFY2(collect(counters, stored, why), qPrintable(why));
        QVERIFY(verify(stored, COUNTERS * CHECKOUTS_PER_COUNTER));
    }
};

// Without the cluster every case skips; the exit code 77 makes ctest say so too, instead of
// reporting a run that tested nothing as passed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TstGalera test;
    const int failed = QTest::qExec(&test, argc, argv);
    if (failed == 0 && testsupport::galera_server_urls().size() != 3 &&
        !testsupport::mysql_required())
        return 77;
    return failed;
}
#include "tst_galera.moc"
