#include "galera_cluster.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <csignal>
#include <sys/types.h>

namespace testsupport {

namespace {

QString cluster_dir() {
    return qEnvironmentVariable("VELMORA_TEST_GALERA_DIR");
}

qint64 node_pid(int node) {
    QFile f(QStringLiteral("%1/node%2/server.pid").arg(cluster_dir()).arg(node));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().trimmed().toLongLong();
}

} // namespace

QStringList galera_server_urls() {
    return qEnvironmentVariable("VELMORA_TEST_GALERA_URLS")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList create_galera_database(const QString& prefix, QString* error) {
    const QStringList servers = galera_server_urls();
    const QString on_first = create_mysql_database_on(servers.value(0), prefix, error);
    if (on_first.isEmpty()) return {};
    const QString path = QUrl(on_first).path();
    QStringList out;
    for (const QString& server : servers) {
        QUrl u(server);
        u.setPath(path);
        out << u.toString(QUrl::FullyEncoded);
    }
    return out;
}

QString host_list_url(const QStringList& node_urls) {
    QStringList hosts;
    for (const QString& url : node_urls) {
        const QUrl u(url);
        hosts << QStringLiteral("%1:%2").arg(u.host()).arg(u.port(3306));
    }
    // QUrl cannot hold a list of hosts, so the first URL's authority is replaced as text.
    const QUrl first(node_urls.value(0));
    const QString query =
        first.hasQuery() ? QLatin1Char('?') + first.query(QUrl::FullyEncoded) : QString();
    return QStringLiteral("mysql://%1:%2@%3%4%5")
        .arg(first.userName(QUrl::FullyEncoded), first.password(QUrl::FullyEncoded),
             hosts.join(QLatin1Char(',')), first.path(), query);
}

QVector<qint64> sales_in_commit_order(int node, const QString& db_name, QString* error) {
    const QString dir = QStringLiteral("%1/node%2").arg(cluster_dir()).arg(node);
    QFile index(dir + QStringLiteral("/binlog.index"));
    if (!index.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no binary log index in ") + dir;
        return {};
    }
    QStringList files;
    for (const QByteArray& line : index.readAll().split('\n')) {
        const QString file = QString::fromUtf8(line.trimmed());
        if (!file.isEmpty()) files << (QDir::isAbsolutePath(file) ? file : dir + '/' + file);
    }
    QProcess p;
    p.start(QStringLiteral("mariadb-binlog"),
            QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--verbose"),
                        QStringLiteral("--base64-output=DECODE-ROWS")} +
                files);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("mariadb-binlog: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // A row event shows as "### INSERT INTO `db`.`sales`", "### SET", "###   @1=ID", ...
    const QByteArray header = "### INSERT INTO `" + db_name.toUtf8() + "`.`sales`";
    QVector<qint64> ids;
    bool in_sales_insert = false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line == header) {
            in_sales_insert = true;
        } else if (in_sales_insert && line.startsWith("###   @1=")) {
            ids << line.mid(9).toLongLong();
            in_sales_insert = false;
        }
    }
    return ids;
}

bool galera_node_running(int node) {
    const qint64 pid = node_pid(node);
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

bool kill_galera_node(int node) {
    const qint64 pid = node_pid(node);
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) return false;
    // The node was started by a shell that has exited, so init reaps it.
    return QTest::qWaitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, testsupport::WAIT_MS);
}

namespace {

// Runs bash commands with the cluster's shell helpers loaded and node N in "$3".
QString run_galera_lib(int node, const QString& commands) {
    const QString lib = qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/scripts/lib");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral(". \"$1/mariadb.sh\" && . \"$1/galera.sh\" && GALERA_BASEDIR=\"$2\" && "
                            "GALERA_PROVIDER=$(galera_provider) && ") +
                 commands,
             QStringLiteral("galera"), lib, cluster_dir(), QString::number(node)});
    if (!p.waitForFinished(180000)) return QStringLiteral("node %1 did not sync in time").arg(node);
    if (p.exitCode() != 0) return QString::fromUtf8(p.readAll());
    return {};
}

} // namespace

QString restart_galera_node(int node) {
    return run_galera_lib(
        node, QStringLiteral("start_galera_node \"$3\" && wait_galera_synced \"$3\" 3"));
}

QString isolate_galera_node(int node, bool isolated) {
    const QString set = QStringLiteral("galera_sql \"$3\" \"SET GLOBAL wsrep_provider_options = "
                                       "'gmcast.isolate=%1'\"")
                            .arg(isolated ? 1 : 0);
    // Cut off, the node goes on serving until it has seen that the others are gone.
    if (isolated)
        return run_galera_lib(
            node,
            set + QStringLiteral(" && for i in $(seq 1 300); do [ \"$(galera_sql \"$3\" \"SHOW "
                                 "STATUS LIKE 'wsrep_ready'\" | cut -f2)\" = OFF ] && exit 0; "
                                 "sleep 0.1; done; exit 1"));
    return run_galera_lib(node, set + QStringLiteral(" && wait_galera_synced \"$3\" 3"));
}

} // namespace testsupport
