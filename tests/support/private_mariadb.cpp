#include "private_mariadb.h"

#include <algorithm>

#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <unistd.h>

namespace {

QString find_program(const QStringList& names) {
    for (const QString& name : names) {
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin"});
        if (!found.isEmpty()) return found;
    }
    return {};
}

quint16 free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QStringList as_root_options() {
    return geteuid() == 0 ? QStringList{QStringLiteral("--user=root")} : QStringList{};
}

} // namespace

PrivateMariaDb::PrivateMariaDb(QStringList extra_options) : extra_(std::move(extra_options)) {
    password_ = QString::number(QRandomGenerator::system()->generate64(), 16);
}

PrivateMariaDb::~PrivateMariaDb() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(15000)) kill();
    }
}

QString PrivateMariaDb::url() const {
    // The server speaks plain MySQL unless the test gave it a certificate.
    const bool tls = std::any_of(extra_.begin(), extra_.end(), [](const QString& o) {
        return o.startsWith(QLatin1String("--ssl-cert"));
    });
    return QStringLiteral("mysql://velmora:%1@127.0.0.1:%2/shop%3")
        .arg(password_)
        .arg(port_)
        .arg(tls ? QString() : QStringLiteral("?tls=off"));
}

QString PrivateMariaDb::start() {
    if (!dir_.isValid()) return QStringLiteral("no temporary folder");
    const QString install = find_program({"mariadb-install-db", "mysql_install_db"});
    if (install.isEmpty()) return QStringLiteral("mariadb-install-db not found");
    // A temporary folder of its own: servers bootstrapping at the same time must not share
    // their temporary tables in /tmp.
    QDir(dir_.path()).mkdir(QStringLiteral("tmp"));
    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(install, QStringList{"--no-defaults", "--datadir=" + dir_.filePath("data"),
                                    "--auth-root-authentication-method=normal",
                                    "--tmpdir=" + dir_.filePath("tmp")} +
                            as_root_options());
    if (!init.waitForFinished(120000) || init.exitCode() != 0)
        return QStringLiteral("mariadb-install-db failed: ") +
               QString::fromLocal8Bit(init.readAll());
    port_ = free_port();
    if (const QString failed = launch(); !failed.isEmpty()) return failed;
    // The password goes through standard input, never on a command line.
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(find_program({"mariadb", "mysql"}),
                 {"--no-defaults", "--socket=" + dir_.filePath("sock"), "-uroot"});
    client.write(QStringLiteral("CREATE DATABASE shop CHARACTER SET utf8mb4;\n"
                                "CREATE USER 'velmora'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                                "GRANT ALL ON *.* TO 'velmora'@'127.0.0.1';\n")
                     .arg(password_)
                     .toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(testsupport::WAIT_MS) || client.exitCode() != 0)
        return QStringLiteral("creating the user failed: ") +
               QString::fromLocal8Bit(client.readAll());
    return {};
}

QString PrivateMariaDb::launch() {
    const QString server = find_program({"mariadbd", "mysqld"});
    if (server.isEmpty()) return QStringLiteral("mariadbd not found");
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.start(server,
                  QStringList{"--no-defaults", "--datadir=" + dir_.filePath("data"),
                              "--socket=" + dir_.filePath("sock"),
                              "--port=" + QString::number(port_), "--bind-address=127.0.0.1",
                              "--pid-file=" + dir_.filePath("mariadb.pid"),
                              "--log-error=" + dir_.filePath("error.log"),
                              "--tmpdir=" + dir_.filePath("tmp"), "--innodb-buffer-pool-size=32M"} +
                      as_root_options() + extra_);
    if (!server_.waitForStarted(testsupport::WAIT_MS))
        return QStringLiteral("mariadbd did not start");
    const QDeadlineTimer deadline(testsupport::WAIT_MS);
    while (!answers()) {
        if (server_.state() == QProcess::NotRunning || deadline.hasExpired())
            return QStringLiteral("mariadbd did not answer; see ") + dir_.filePath("error.log");
        QThread::msleep(50); // polling a starting server: nothing else tells when it is up
    }
    return {};
}

bool PrivateMariaDb::answers() {
    QProcess ping;
    ping.start(find_program({"mariadb-admin", "mysqladmin"}),
               {"--no-defaults", "--socket=" + dir_.filePath("sock"), "-uroot", "ping"});
    return ping.waitForFinished(testsupport::WAIT_MS) && ping.exitCode() == 0;
}

void PrivateMariaDb::kill() {
    server_.kill();
    server_.waitForFinished(testsupport::WAIT_MS);
}

QString PrivateMariaDb::restart() {
    return launch();
}
