#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <functional>

class QTcpSocket;

// The listening socket of the stand-in, guarding what the HTTP layer above it does not: a cap
// on open connections (new ones beyond it get a 503 and are closed, instead of running out of
// file handles), a limit on the size of a request body (413 as soon as its headers announce
// more, before the body is read), a time limit for sending one request (slow clients), and an
// idle time-out for connections that send nothing.
//
// No single client address may take the connections everybody else needs: each address holds
// at most max(1, cap / 8) of them, and the last cap / 8 free ones go only to addresses that
// hold none yet. A request that asks for its connection to be closed ("Connection: close",
// HTTP/1.0 without keep-alive) has it closed once its answer is written.
//
// With a TLS configuration every connection is encrypted (the server's certificate and key);
// a handshake must be done within the request time limit.
class ConnectionGuard : public QTcpServer {
public:
    struct Settings {
        int max_connections = 512;
        qint64 max_body_bytes = 64 * 1024;
        qint64 max_head_bytes = 16 * 1024;
        int idle_timeout_ms = 30000;
        int request_timeout_ms = 10000;
        // Certificate and key of the server; null: plain HTTP.
        QSslConfiguration tls;
        bool use_tls = false;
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
    // How many connections one address may hold, and how many free ones are kept for
    // addresses that hold none.
    int per_address_share() const;
    int reserve_for_new_addresses() const;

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
        int busy = 0;             // requests handed on and not yet answered
        bool refusing = false;    // answered with an error; what the client still sends is dropped
        bool handshaking = false; // TLS: not encrypted yet
        bool close_after = false; // a request asked for the connection to end after its answer
        QString address;
    };

    void on_ready_read(QTcpSocket* socket);
    bool check_head(QTcpSocket* socket, Connection& c);
    void refuse(QTcpSocket* socket, Connection& c, int status);
    QTcpSocket* accept_socket(qintptr descriptor);
    bool admits(const QString& address) const;
    void refuse_over_cap(QTcpSocket* socket);
    void forget(QTcpSocket* socket);
    void sweep();

    Settings settings_;
    Refused refused_;
    QHash<QTcpSocket*, Connection> connections_;
    QHash<QString, int> per_address_;
    int refusing_over_cap_ = 0;
    QTimer sweep_timer_;
};
