#include "test_support.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <unistd.h>

namespace testsupport {

QString mysql_server_url() {
    return qEnvironmentVariable("VELMORA_TEST_MYSQL_URL");
}

bool mysql_required() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QString tls_connect_options(const QString& url) {
    const QUrlQuery query{QUrl(url)};
    if (query.queryItemValue(QStringLiteral("tls")) == QLatin1String("off")) return {};
    const QString ca = query.queryItemValue(QStringLiteral("ssl_ca"), QUrl::FullyDecoded);
    if (!ca.isEmpty()) return QStringLiteral("SSL_CA=") + ca;
    return QStringLiteral("SSL_CAPATH=/etc/ssl/certs");
}

QString relay_url(const QString& db_url, quint16 port, const QString& options) {
    QUrl u(db_url);
    const QUrl plain(qEnvironmentVariable("VELMORA_TEST_MYSQL_PLAIN_URL"));
    if (!plain.isEmpty()) {
        u.setUserName(plain.userName(QUrl::FullyDecoded), QUrl::DecodedMode);
        u.setPassword(plain.password(QUrl::FullyDecoded), QUrl::DecodedMode);
    }
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(port);
    u.setQuery(options.isEmpty() ? QStringLiteral("tls=off")
                                 : options + QStringLiteral("&tls=off"));
    return u.toString(QUrl::FullyEncoded);
}

static QSqlDatabase admin_connection(const QUrl& url, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(url.host());
    db.setPort(url.port(3306));
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5");
    const QString tls = tls_connect_options(url.toString(QUrl::FullyEncoded));
    if (!tls.isEmpty()) options += QLatin1Char(';') + tls;
    db.setConnectOptions(options);
    return db;
}

QString create_mysql_database(const QString& prefix, QString* error) {
    return create_mysql_database_on(mysql_server_url(), prefix, error);
}

QString create_mysql_database_on(const QString& server_url, const QString& prefix, QString* error) {
    const QUrl server(server_url);
    const QString db_name = QStringLiteral("%1_%2_%3")
                                .arg(prefix)
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->bounded(100000000));
    const QString conn = QStringLiteral("admin_") + db_name;
    QString failure;
    {
        QSqlDatabase db = admin_connection(server, conn);
        if (!db.open()) {
            failure = QStringLiteral("cannot reach test MariaDB: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(db_name)))
                failure = QStringLiteral("CREATE DATABASE failed: ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!failure.isEmpty()) {
        if (!error) qFatal("%s", qPrintable(failure));
        *error = failure;
        return {};
    }
    QUrl out = server;
    out.setPath(QLatin1Char('/') + db_name);
    return out.toString(QUrl::FullyEncoded);
}

QString with_url_options(const QString& url, const QString& options) {
    if (options.isEmpty()) return url;
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + options;
}

QString database_name_of(const QString& url) {
    return QUrl(url).path().mid(1);
}

void drop_mysql_database(const QString& url) {
    const QUrl u(url);
    const QString db_name = u.path().mid(1);
    if (db_name.isEmpty()) return;
    const QString conn = QStringLiteral("drop_") + db_name;
    {
        QSqlDatabase db = admin_connection(u, conn);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db_name));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

QString open_raw_connection(const QString& url, const QString& connection_name) {
    if (url.startsWith(QLatin1String("sqlite:///"))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
        db.setDatabaseName(url.mid(QStringLiteral("sqlite:///").size()));
        if (!db.open()) return db.lastError().text();
        return {};
    }
    const QUrl u(url);
    QSqlDatabase db = admin_connection(u, connection_name);
    db.setDatabaseName(u.path().mid(1));
    if (!db.open()) return db.lastError().text();
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    return {};
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    file_ = new QTemporaryFile();
    file_->open();
    saved_fd_ = dup(1);
    dup2(file_->handle(), 1);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    if (saved_fd_ >= 0) {
        dup2(saved_fd_, 1);
        close(saved_fd_);
    }
    const QString captured = text();
    delete file_;
    // Echo what was captured so that ctest logs still show it.
    std::fputs(captured.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString StdoutCapture::text() {
    std::fflush(stdout);
    QFile f(file_->fileName());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QString program_output(StdoutCapture& capture) {
    QStringList lines = capture.text().split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("QWARN")) ||
               line.startsWith(QLatin1String("QDEBUG")) ||
               line.startsWith(QLatin1String("QINFO")) || line.startsWith(QLatin1String("PASS")) ||
               line.startsWith(QLatin1String("FAIL"));
    });
    return lines.join(QLatin1Char('\n'));
}

bool tcp_peer_closed(quint16 local_port) {
    constexpr int ESTABLISHED = 1;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly)) continue;
        f.readLine(); // header
        while (!f.atEnd()) {
            // "sl local_address rem_address st ...", addresses as HEXIP:HEXPORT
            const QList<QByteArray> fields = f.readLine().simplified().split(' ');
            if (fields.size() < 4) continue;
            const QByteArray local = fields[1];
            bool ok = false;
            const uint port = local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16);
            if (!ok || port != local_port) continue;
            if (fields[3].toInt(&ok, 16) == ESTABLISHED && ok) return false;
        }
    }
    return true;
}

qint64 current_thread_id() {
    return gettid();
}

bool thread_sleeping(qint64 thread_id) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(thread_id));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    // "tid (name) S ...": the name may hold spaces and parentheses, the state follows the last.
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "S";
}

QString build_dir() {
    const QString env = qEnvironmentVariable("VELMORA_BUILD_DIR");
    return env.isEmpty() ? QDir::currentPath() : env;
}

} // namespace testsupport
