// checkouts_per_s_{mariadb,1node,3nodes}: three counters, each a velmora_counter process of
// its own, storing checkouts of one to three lines of the same 20 pieces at once, as checkouts
// stored per second of wall time from the counters' start until the last has stored its
// share. A checkout that fails (a deadlock on one server, a certification conflict with
// another node on the cluster) is tried again by its counter and counts once; the tries are
// reported beside. The single server's figure is the baseline of the cluster's two.

#include "bench_registry.h"
#include "bench_support.h"

#include <QProcess>
#include <QThread>
#include <QUrl>
#include <memory>

namespace {

constexpr int COUNTERS = 3;
constexpr int CHECKOUTS_PER_COUNTER = 400;
constexpr int PIECES = 20;

struct Throughput {
    double per_s = 0;
    int retried = 0;
};

// The URL of the same database on another server of the cluster.
QString on_server(const QString& server_url, const QString& database_url) {
    QUrl u(server_url);
    u.setPath(QUrl(database_url).path());
    return u.toString(QUrl::FullyEncoded);
}

// Whether the node at url holds the pieces yet: a node applies another's commit a moment
// later, and a counter reads the pieces once, at its start.
bool holds_pieces(const QString& url) {
    const DbUrl u = DbUrl::parse(url);
    const QString name = QStringLiteral("bench_throughput_check");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(u.host);
        db.setPort(u.port);
        db.setUserName(u.user);
        db.setPassword(u.password);
        db.setDatabaseName(u.database);
        db.setConnectOptions(u.tls_connect_options());
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1")); // a single server has none
            ok = q.exec(QStringLiteral("SELECT COUNT(*) FROM products")) && q.next() &&
                 q.value(0).toInt() == PIECES;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

Throughput run_counters(const QStringList& counter_urls) {
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_counter");
    std::vector<std::unique_ptr<QProcess>> counters;
    QElapsedTimer timer;
    timer.start();
    for (int c = 0; c < int(counter_urls.size()); ++c) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {QStringLiteral("--seed"), QString::number(c + 1),
                           QStringLiteral("--count"), QString::number(CHECKOUTS_PER_COUNTER),
                           QStringLiteral("--lines"), QStringLiteral("3")});
        p->write(counter_urls[c].toUtf8() + '\n');
        // Written now: a QProcess writes only while its own wait runs.
        p->waitForBytesWritten();
        p->closeWriteChannel();
        counters.push_back(std::move(p));
    }
    Throughput out;
    bool all_done = true;
    for (auto& p : counters) {
        all_done = p->waitForFinished(600000) && p->exitCode() == 0 && all_done;
        out.retried += int(p->readAllStandardOutput().count("{\"failed\""));
    }
    if (all_done)
        out.per_s = COUNTERS * CHECKOUTS_PER_COUNTER / (double(timer.nsecsElapsed()) / 1e9);
    return out;
}

// A scratch shop of PIECES pieces on the server; counters_on(database URL) says where each
// of the three counters works.
void run_case(BenchContext& ctx, const QString& name, const QString& server_url,
              const std::function<QStringList(const QString&)>& counters_on) {
    const QString url = bench_support::create_scratch_database(
        QStringLiteral("mariadb"), ctx.work_dir, server_url, QStringLiteral("bench_tput"));
    if (url.isEmpty()) return;
    bench_support::GenOptions o;
    o.shops = 1;
    o.products_per_shop = PIECES - o.coins;
    bench_support::generate_data(url, o);
    db_manager.get_session().close();
    const QStringList urls = counters_on(url);
    bool ready = true;
    for (const QString& u : urls) {
        QElapsedTimer waited;
        waited.start();
        while (!holds_pieces(u) && (ready = waited.elapsed() < 30000))
            QThread::msleep(20);
    }
    const Throughput t = ready ? run_counters(urls) : Throughput{};
    bench_support::drop_scratch_database(url);
    if (t.per_s <= 0) return;
    ctx.report(name, t.per_s, QStringLiteral("checkouts/s"));
    ctx.report(name + QStringLiteral("_retried"), t.retried, QStringLiteral("checkouts"));
}

const BenchRegistration mariadb_case("checkouts_per_s_mariadb", [](BenchContext& ctx) {
    if (ctx.mysql_url.isEmpty()) return;
    run_case(ctx, QStringLiteral("checkouts_per_s_mariadb"), ctx.mysql_url,
             [](const QString& url) { return QStringList(COUNTERS, url); });
});

const BenchRegistration one_node_case("checkouts_per_s_1node", [](BenchContext& ctx) {
    if (ctx.galera_urls.isEmpty()) return;
    run_case(ctx, QStringLiteral("checkouts_per_s_1node"), ctx.galera_urls.first(),
             [](const QString& url) { return QStringList(COUNTERS, url); });
});

const BenchRegistration three_nodes_case("checkouts_per_s_3nodes", [](BenchContext& ctx) {
    if (ctx.galera_urls.size() < COUNTERS) return;
    run_case(ctx, QStringLiteral("checkouts_per_s_3nodes"), ctx.galera_urls.first(),
             [&ctx](const QString& url) {
                 QStringList urls;
                 for (int c = 0; c < COUNTERS; ++c)
                     urls << on_server(ctx.galera_urls[c], url);
                 return urls;
             });
});

} // namespace
