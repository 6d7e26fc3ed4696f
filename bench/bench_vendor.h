#pragma once

// The vendor stand-in for benchmarks: its command line and a served instance on a free
// loopback port, both as child processes of velmora_bench.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

namespace bench_vendor {

// Runs the event loop until done() or the time-out; false on the time-out.
template <typename Predicate> bool wait_for(Predicate done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline QString executable() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../vendor_service/velmora-vendor"));
}

// One command of the stand-in's command line on the data file; secrets go through stdin.
inline QString run_cli(const QString& data, const QStringList& args, const QString& stdin_text) {
    QProcess p;
    p.start(executable(), QStringList{QStringLiteral("--data"), data} + args);
    p.write(stdin_text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Starts "serve --port 0" plus `args` in `server`; the port it listens on, or 0.
inline quint16 serve(QProcess& server, const QString& data, const QStringList& args) {
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(executable(), QStringList{QStringLiteral("--data"), data, QStringLiteral("serve"),
                                           QStringLiteral("--port"), QStringLiteral("0")} +
                                   args);
    quint16 port = 0;
    const QRegularExpression listening(QStringLiteral("listening on [^\\s:]+:(\\d+)"));
    QString out;
    wait_for(
        [&] {
            out += QString::fromUtf8(server.readAllStandardOutput());
            const auto m = listening.match(out);
            if (m.hasMatch()) port = static_cast<quint16>(m.captured(1).toUInt());
            return port != 0 || server.state() == QProcess::NotRunning;
        },
        10000);
    return port;
}

} // namespace bench_vendor
