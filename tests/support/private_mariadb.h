#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A MariaDB server of the test's own, in a temporary folder on a free loopback port, for
// faults that would hurt the shared test server: killing it, restarting it, a loose
// sql_mode. Only the process started here is ever stopped.
class PrivateMariaDb {
public:
    // Server options beside the folder, socket and port (for example "--sql-mode=").
    explicit PrivateMariaDb(QStringList extra_options = {});
    ~PrivateMariaDb();
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    // Creates the data folder, starts the server, waits until it answers and creates the
    // database "shop" with a user for it. Empty on success, otherwise what failed.
    QString start();
    // SIGKILL, as a crash or a pulled plug; returns once the process has ended.
    void kill();
    // Starts the killed server again on the same folder and port and waits until it answers.
    QString restart();

    // mysql://velmora:...@127.0.0.1:port/shop?tls=off (without "?tls=off" when the options
    // give the server a certificate: the test then adds its CA).
    QString url() const;

private:
    QString launch();
    bool answers();

    QTemporaryDir dir_;
    QStringList extra_;
    QProcess server_;
    quint16 port_ = 0;
    QString password_;
};
