#pragma once

// A pseudo-terminal pair made by socat standing in for a scale's serial line: the test
// writes the scale's lines into one end (sim_end) and the program's scale reads the other
// (scale_end). Stopping it makes the scale's port vanish as an unplugged device does;
// starting it again brings the same path back.

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace scaletest {

class PtyPair {
public:
    PtyPair() {
        // Unique names: the serial port's lock file is named after the device's name.
        static int serial = 0;
        const QString stem =
            QStringLiteral("scale%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        sim_end = dir_.filePath(stem + QStringLiteral("-sim"));
        scale_end = dir_.filePath(stem + QStringLiteral("-dev"));
    }
    ~PtyPair() { stop(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Empty when both ends exist; otherwise why not.
    [[nodiscard]] QString start() {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) return QStringLiteral("socat is not installed (scripts/install-deps)");
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                               QStringLiteral("pty,raw,echo=0,link=") + sim_end,
                               QStringLiteral("pty,raw,echo=0,link=") + scale_end});
        if (!process_.waitForStarted(testsupport::WAIT_MS)) return process_.errorString();
        if (!QTest::qWaitFor(
                [&] {
                    return (QFileInfo::exists(sim_end) && QFileInfo::exists(scale_end)) ||
                           process_.state() == QProcess::NotRunning;
                },
                testsupport::WAIT_MS) ||
            process_.state() == QProcess::NotRunning)
            return QStringLiteral("socat made no pty pair");
        fd_ = ::open(QFile::encodeName(sim_end).constData(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return QStringLiteral("cannot open %1").arg(sim_end);
        return {};
    }

    // Ends socat as a lost device ends: the scale's end goes away under its reader.
    void stop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(testsupport::WAIT_MS)) {
            process_.kill();
            process_.waitForFinished(testsupport::WAIT_MS);
        }
        QFile::remove(sim_end);
        QFile::remove(scale_end);
    }

    bool running() const { return process_.state() == QProcess::Running; }

    // Writes the bytes as the scale sends them.
    [[nodiscard]] bool write(const QByteArray& bytes) {
        if (fd_ < 0) return false;
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

    QString sim_end;
    QString scale_end;

private:
    QTemporaryDir dir_;
    QProcess process_;
    int fd_ = -1;
};

} // namespace scaletest
