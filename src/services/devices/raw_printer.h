#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QProcess;
class QSocketNotifier;
class QTcpSocket;
class QTimer;

// One raw print job: bytes handed to a printer untouched, over its raw TCP port, into its
// device file, or to a CUPS queue in raw mode (PrinterConnection). Asynchronous: send()
// returns at once and `finished` tells the outcome once, later, from the event loop, so the
// UI never waits on a printer. A printer that has not taken the job within the limit is
// reported as not answering.
class RawPrinter : public QObject {
    Q_OBJECT
public:
    static constexpr int DEFAULT_LIMIT_MS = 5000;

    explicit RawPrinter(int limit_ms = DEFAULT_LIMIT_MS, QObject* parent = nullptr);
    ~RawPrinter() override;

    // `status_request`, when given, goes after the bytes on a TCP connection, and the job
    // counts as printed only when the printer answers it: a port that accepts the bytes into
    // its buffers but never reads them is then told apart from a printer.
    void send(const QString& connection, const QByteArray& bytes,
              const QByteArray& status_request = {});

    bool running() const { return running_; }

signals:
    // `message` is Turkish, for the user: what was sent where, or why it was not.
    void finished(bool ok, const QString& message);

private:
    void send_tcp(const QString& host, quint16 port, const QByteArray& bytes,
                  const QByteArray& status_request);
    void send_file(const QString& path, const QByteArray& bytes);
    void write_file_chunk();
    void send_cups(const QString& queue, const QByteArray& bytes);
    void finish(bool ok, const QString& message);
    void release();

    int limit_ms_;
    bool running_ = false;
    QString target_;
    QTimer* limit_ = nullptr;
    QTcpSocket* socket_ = nullptr;
    QProcess* process_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    int fd_ = -1;
    QByteArray pending_; // what the device file has not taken yet
};
