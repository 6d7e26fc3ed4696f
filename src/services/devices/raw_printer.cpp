/*
 * Carries one job at a time to a printer and reports its outcome through a single exit. send()
 * parses the address, starts the time limit and hands the bytes to the socket, the device file or
 * the lp process; their signals then drive the job from the event loop. Whichever comes first,
 * success, error or timeout, calls finish(), which clears running_, frees the resources through
 * release() and queues the `finished` signal. Later calls of finish() for the same job find
 * running_ false and do nothing.
 */
#include "services/devices/raw_printer.h"

#include "services/devices/printer_connection.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

// The timer is made once and reused for each job. The message gives the limit in seconds: 5000 ms
// reads as "5", 1500 ms as "1.5".
RawPrinter::RawPrinter(int limit_ms, QObject* parent)
    : QObject(parent), limit_ms_(limit_ms), limit_(new QTimer(this)) {
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, [this] {
        finish(false, QStringLiteral("Yazıcı yanıt vermedi: %1 (%2 sn içinde)")
                          .arg(target_)
                          .arg(limit_ms_ / 1000.0, 0, 'g', 3));
    });
}

// Cuts off a job still under way without a `finished` signal.
RawPrinter::~RawPrinter() {
    release();
}

void RawPrinter::send(const QString& connection, const QByteArray& bytes,
                      const QByteArray& status_request) {
    // A call during a running job is dropped and gets no outcome of its own; callers can ask
    // running() first.
    if (running_) return;
    running_ = true;
    target_ = connection.trimmed();
    QString error;
    const std::optional<PrinterConnection> c = PrinterConnection::parse(connection, &error);
    if (!c) {
        finish(false, error);
        return;
    }
    // One limit covers the whole job, including connecting, writing and waiting for an answer;
    // progress does not restart it.
    limit_->start(limit_ms_);
    switch (c->kind) {
    case PrinterConnection::Kind::Tcp:
        send_tcp(c->host, c->port, bytes, status_request);
        break;
    case PrinterConnection::Kind::File:
        send_file(c->path, bytes);
        break;
    case PrinterConnection::Kind::Cups:
        send_cups(c->queue, bytes);
        break;
    }
}

// The signals are connected before connectToHost(), so that no outcome can slip past. Exactly
// which signal ends the job depends on whether a status request was given.
void RawPrinter::send_tcp(const QString& host, quint16 port, const QByteArray& bytes,
                          const QByteArray& status_request) {
    socket_ = new QTcpSocket(this);
    const bool await_answer = !status_request.isEmpty();
    // Bytes and status request go out as one write, so the printer meets the request only after
    // the job.
    connect(socket_, &QTcpSocket::connected, this,
            [this, bytes, status_request] { socket_->write(bytes + status_request); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this, await_answer] {
        // Without a status answer to wait for, the job is done once the bytes left us and the
        // printer has seen the connection close.
        if (socket_->bytesToWrite() == 0 && !await_answer) socket_->disconnectFromHost();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this, await_answer] {
        // Any byte counts as the answer; what it says is not examined. Without a request, incoming
        // data is ignored.
        if (!await_answer || socket_->bytesAvailable() == 0) return;
        socket_->readAll();
        finish(true, QStringLiteral("Yazıcıya gönderildi: %1").arg(target_));
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this, await_answer] {
        // With an answer awaited, this is reached only when none came: finish() cuts the socket's
        // signals as soon as a byte arrives.
        if (await_answer)
            finish(false,
                   QStringLiteral("Yazıcı bağlantıyı yanıt vermeden kapattı: %1").arg(target_));
        else
            finish(true, QStringLiteral("Yazıcıya gönderildi: %1").arg(target_));
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A printer closing after its answer or after the job is handled by `disconnected`.
        if (e == QAbstractSocket::RemoteHostClosedError) return;
        finish(
            false,
            QStringLiteral("Yazıcıya bağlanılamadı: %1: %2").arg(target_, socket_->errorString()));
    });
    socket_->connectToHost(host, port);
}

void RawPrinter::send_file(const QString& path, const QByteArray& bytes) {
#ifdef Q_OS_UNIX
    // Non-blocking, so that a device that stops taking bytes is waited for by the event loop
    // (and the limit), never by the UI thread inside write(). No O_CREAT: a mistyped device
    // must not quietly become a new file.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        finish(false, QStringLiteral("Yazıcı aygıtı açılamadı: %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // Kept in a member because the device may take the job in several pieces, over several turns
    // of the event loop.
    pending_ = bytes;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    // A device ready for bytes would fire the notifier at every turn, so it stays off until a
    // write reports the device as busy.
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &RawPrinter::write_file_chunk);
    // The first write happens from the event loop, like every outcome.
    QTimer::singleShot(0, this, &RawPrinter::write_file_chunk);
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size()) {
        finish(false,
               QStringLiteral("Yazıcı aygıtına yazılamadı: %1: %2").arg(path, file.errorString()));
        return;
    }
    finish(true, QStringLiteral("Yazıcıya gönderildi: %1").arg(target_));
#endif
}

// Writes until the device is full or nothing is left. It is entered first by the zero timer of
// send_file and then by the notifier, and picks up where pending_ begins.
void RawPrinter::write_file_chunk() {
#ifdef Q_OS_UNIX
    // The zero timer can still fire after the job has ended, for instance by the limit, when the
    // descriptor is already closed.
    if (!running_ || fd_ < 0) return;
    while (!pending_.isEmpty()) {
        const ssize_t n = ::write(fd_, pending_.constData(), static_cast<size_t>(pending_.size()));
        if (n > 0) {
            // A write may be partial: if 4096 of 6000 bytes are taken, 1904 stay for the next
            // round.
            pending_.remove(0, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            notifier_->setEnabled(true); // the device is busy: go on when it takes more
            return;
        }
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        finish(false, QStringLiteral("Yazıcı aygıtına yazılamadı: %1: %2")
                          .arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    finish(true, QStringLiteral("Yazıcıya gönderildi: %1").arg(target_));
#endif
}

void RawPrinter::send_cups(const QString& queue, const QByteArray& bytes) {
    process_ = new QProcess(this);
    connect(process_, &QProcess::started, this, [this, bytes] {
        process_->write(bytes);
        // lp reads its job from standard input and needs the end of input to know that it is
        // complete.
        process_->closeWriteChannel();
    });
    connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0) {
            finish(true, QStringLiteral("Yazıcı kuyruğuna gönderildi: %1").arg(target_));
            return;
        }
        const QString why = QString::fromLocal8Bit(process_->readAllStandardError()).trimmed();
        // lp's own error text is preferred; when it printed nothing, the exit code stands in, as
        // in "lp 1".
        finish(false, QStringLiteral("Yazıcı kuyruğu işi almadı: %1: %2")
                          .arg(target_, why.isEmpty() ? QStringLiteral("lp %1").arg(code) : why));
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // Only a failed start is handled here, because `finished` does not follow it. A crash also
        // raises `finished`, whose handler reports it.
        if (e == QProcess::FailedToStart)
            finish(false, QStringLiteral("CUPS'un lp komutu çalıştırılamadı: %1")
                              .arg(process_->errorString()));
    });
    // Arguments, never a shell: the queue name is one argument whatever it holds.
    process_->start(QStringLiteral("lp"),
                    {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
}

void RawPrinter::finish(bool ok, const QString& message) {
    if (!running_) return;
    // Cleared before release() and the queued signal, so that a receiver of `finished` can call
    // send() again at once.
    running_ = false;
    limit_->stop();
    release();
    // Queued: also a failure found inside send() reaches a receiver connected after it.
    QMetaObject::invokeMethod(
        this, [this, ok, message] { emit finished(ok, message); }, Qt::QueuedConnection);
}

// Frees whatever the job used and can be called repeatedly, since each member is reset. Signals
// are disconnected first, so that abort() and kill() do not report back as an outcome. Objects go
// through deleteLater() because the call often comes from inside one of their own signals.
void RawPrinter::release() {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    if (process_) {
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            // Gives the killed process up to 1000 ms to end before its object is deleted.
            process_->waitForFinished(1000);
        }
        process_->deleteLater();
        process_ = nullptr;
    }
    if (notifier_) {
        // The event loop must stop watching the descriptor before it is closed below.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
#ifdef Q_OS_UNIX
    if (fd_ >= 0) ::close(fd_);
#endif
    // Keeps a second release() from closing a descriptor number that the system has since given to
    // something else.
    fd_ = -1;
    pending_.clear();
}
