#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTimer>
#include <functional>

class QTcpSocket;

// The listening socket of the stand-in, guarding what the HTTP layer above it does not: a cap
// on open connections (new ones beyond it get a 503 and are closed, instead of running out of
// file handles), a limit on the size of a request body (413 as soon as its headers announce
// more, before the body is read), a time limit for sending one request (slow clients), and an
// idle time-out for connections that send nothing.
class ConnectionGuard : public QTcpServer {
public:
    struct Settings {
        int max_connections = 512;
        qint64 max_body_bytes = 64 * 1024;
        qint64 max_head_bytes = 16 * 1024;
        int idle_timeout_ms = 30000;
        int request_timeout_ms = 10000;
    };
    // Told about every request refused here, for the log: status, method and target as sent.
    using Refused = std::function<void(int, const QByteArray&, const QByteArray&)>;

    ConnectionGuard(const Settings& settings, Refused refused, QObject* parent = nullptr);

    // The server calls these when a whole request has reached its handler and when its answer
    // has been written; between the two, the connection is busy, not idle.
    void request_received(QTcpSocket* socket);
    void answer_sent(QTcpSocket* socket);

    int open_connections() const { return int(connections_.size()); }
    int max_connections() const { return settings_.max_connections; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        QElapsedTimer last_activity;
        QElapsedTimer request_started;
        QByteArray head; // the start of the request being received, until its head is complete
        bool receiving = false;
        bool head_checked = false;
        qint64 request_bytes = 0;
        qint64 allowed_bytes = 0;
        int busy = 0;          // requests handed on and not yet answered
        bool refusing = false; // answered with an error; what the client still sends is dropped
    };

    void on_ready_read(QTcpSocket* socket);
    bool check_head(QTcpSocket* socket, Connection& c);
    void refuse(QTcpSocket* socket, Connection& c, int status);
    void refuse_over_cap(qintptr descriptor);
    void sweep();

    Settings settings_;
    Refused refused_;
    QHash<QTcpSocket*, Connection> connections_;
    int refusing_over_cap_ = 0;
    QTimer sweep_timer_;
};
