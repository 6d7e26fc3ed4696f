#include "connection_guard.h"

#include "request_head.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

namespace {
// What a refused client may still send before it is cut off; reading it (and dropping it)
// lets the client see the answer instead of a reset connection.
constexpr qint64 MAX_DRAIN_BYTES = 1024 * 1024;
constexpr int DRAIN_MS = 2000;
// Connections refused over the cap are written to and closed at once; beyond this many still
// closing, further ones are closed without a word.
constexpr int MAX_REFUSING_OVER_CAP = 64;
constexpr int RESUME_ACCEPT_MS = 100;
constexpr int LISTEN_BACKLOG = 1024;

QByteArray reason(int status) {
    switch (status) {
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Bad Request";
    }
}

QString message(int status) {
    switch (status) {
    case 408:
        return QStringLiteral("İstek zamanında tamamlanmadı.");
    case 411:
        return QStringLiteral("İstek gövdesinin uzunluğu belirtilmeli.");
    case 413:
        return QStringLiteral("İstek çok büyük.");
    case 431:
        return QStringLiteral("İstek başlıkları çok büyük.");
    case 503:
        return QStringLiteral("Sunucu şu anda çok yoğun. Lütfen tekrar deneyin.");
    default:
        return QStringLiteral("Geçersiz istek.");
    }
}

QByteArray error_answer(int status) {
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("success"), false},
                                  {QStringLiteral("status"), QStringLiteral("error")},
                                  {QStringLiteral("message"), message(status)}})
            .toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

ConnectionGuard::ConnectionGuard(const Settings& settings, Refused refused, QObject* parent)
    : QTcpServer(parent), settings_(settings), refused_(std::move(refused)) {
    // Out of file handles, accept() fails while the listening socket stays readable: pause
    // instead of spinning, and try again shortly.
    connect(this, &QTcpServer::acceptError, this, [this] {
        pauseAccepting();
        QTimer::singleShot(RESUME_ACCEPT_MS, this, [this] { resumeAccepting(); });
    });
    // Qt's default backlog of 50 makes the 51st of a burst of new connections wait for the
    // client's SYN retry (a second or more) before the server even sees it.
    setListenBacklogSize(LISTEN_BACKLOG);
    const int shortest = std::min(settings_.idle_timeout_ms, settings_.request_timeout_ms);
    sweep_timer_.setInterval(std::clamp(shortest / 4, 5, 500));
    connect(&sweep_timer_, &QTimer::timeout, this, &ConnectionGuard::sweep);
    sweep_timer_.start();
}

int ConnectionGuard::per_address_share() const {
    return std::max(1, settings_.max_connections / 8);
}

int ConnectionGuard::reserve_for_new_addresses() const {
    return settings_.max_connections / 8;
}

bool ConnectionGuard::admits(const QString& address) const {
    const int open = int(connections_.size());
    if (open >= settings_.max_connections) return false;
    const int held = per_address_.value(address);
    if (held == 0) return true;
    if (held >= per_address_share()) return false;
    return settings_.max_connections - open > reserve_for_new_addresses();
}

QTcpSocket* ConnectionGuard::accept_socket(qintptr descriptor) {
    if (!settings_.use_tls) {
        auto* socket = new QTcpSocket(this);
        if (socket->setSocketDescriptor(descriptor)) return socket;
        delete socket;
        return nullptr;
    }
    auto* socket = new QSslSocket(this);
    socket->setSslConfiguration(settings_.tls);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return nullptr;
    }
    socket->startServerEncryption();
    return socket;
}

void ConnectionGuard::incomingConnection(qintptr descriptor) {
    QTcpSocket* socket = accept_socket(descriptor);
    if (!socket) return;
    const QString address = socket->peerAddress().toString();
    if (!admits(address)) {
        refuse_over_cap(socket);
        return;
    }
    Connection& c = connections_[socket];
    c.last_activity.start();
    c.address = address;
    ++per_address_[address];
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        c.handshaking = true;
        c.request_started.start();
        connect(ssl, &QSslSocket::encrypted, this, [this, ssl] {
            const auto it = connections_.find(ssl);
            if (it == connections_.end()) return;
            it->handshaking = false;
            it->last_activity.start();
        });
        // Plain HTTP on the TLS port, or a client that does not trust us: nothing to answer.
        connect(ssl, &QAbstractSocket::errorOccurred, this, [ssl] {
            if (!ssl->isEncrypted()) ssl->abort();
        });
    }
    // Connected before the HTTP layer connects its own, so a head is checked before it reads.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    addPendingConnection(socket);
}

void ConnectionGuard::forget(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    const auto count = per_address_.find(it->address);
    if (count != per_address_.end() && --*count <= 0) per_address_.erase(count);
    connections_.erase(it);
}

void ConnectionGuard::refuse_over_cap(QTcpSocket* socket) {
    if (refusing_over_cap_ >= MAX_REFUSING_OVER_CAP) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++refusing_over_cap_;
    refused_(503, QByteArray(), QByteArray());
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --refusing_over_cap_;
        socket->deleteLater();
    });
    // A client that never reads its answer (or never finishes its handshake) is not waited for.
    QTimer::singleShot(DRAIN_MS, socket, [socket] { socket->abort(); });
    auto answer = [socket] {
        socket->write(error_answer(503));
        socket->disconnectFromHost();
    };
    auto* ssl = qobject_cast<QSslSocket*>(socket);
    if (ssl && !ssl->isEncrypted()) {
        // Closing before the handshake is done would drop the answer unsent.
        connect(ssl, &QSslSocket::encrypted, socket, answer);
        connect(ssl, &QAbstractSocket::errorOccurred, socket, [ssl] {
            if (!ssl->isEncrypted()) ssl->abort();
        });
        return;
    }
    answer();
}

void ConnectionGuard::on_ready_read(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    Connection& c = *it;
    c.last_activity.start();
    if (c.refusing) {
        c.request_bytes += socket->readAll().size();
        if (c.request_bytes > MAX_DRAIN_BYTES) socket->abort();
        return;
    }
    const QByteArray fresh = socket->peek(socket->bytesAvailable());
    if (fresh.isEmpty()) return;
    if (!c.receiving) {
        c.receiving = true;
        c.request_started.start();
        c.head.clear();
        c.head_checked = false;
        c.request_bytes = 0;
        c.allowed_bytes = settings_.max_head_bytes + settings_.max_body_bytes;
    }
    c.request_bytes += fresh.size();
    if (!c.head_checked) {
        c.head += fresh.left(settings_.max_head_bytes + 4 - c.head.size());
        if (!check_head(socket, c)) return;
    }
    // Also catches a body longer than it said, or one sent in chunks.
    if (c.request_bytes > c.allowed_bytes) refuse(socket, c, 413);
}

bool ConnectionGuard::check_head(QTcpSocket* socket, Connection& c) {
    const RequestHead head = inspect_request_head(c.head);
    if (!head.complete) {
        if (c.head.size() > settings_.max_head_bytes) {
            refuse(socket, c, 431);
            return false;
        }
        return true;
    }
    c.head_checked = true;
    if (head.close) c.close_after = true;
    int status = 0;
    if (head.malformed)
        status = 400;
    else if (head.chunked)
        status = 411;
    else if (head.content_length.value_or(0) > settings_.max_body_bytes)
        status = 413;
    if (status) {
        refuse(socket, c, status);
        return false;
    }
    // The rest may be the start of a next request on the same connection.
    c.allowed_bytes = head.length + head.content_length.value_or(0) + settings_.max_head_bytes;
    return true;
}

void ConnectionGuard::refuse(QTcpSocket* socket, Connection& c, int status) {
    const RequestHead head = inspect_request_head(c.head + "\r\n\r\n");
    refused_(status, head.method, head.target);
    c.refusing = true;
    c.request_bytes = 0;
    c.head.clear();
    // The HTTP layer must not see any more of this request.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    socket->readAll();
    socket->write(error_answer(status));
    socket->flush();
    QTimer::singleShot(DRAIN_MS, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
}

void ConnectionGuard::request_received(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->receiving = false;
    ++it->busy;
}

void ConnectionGuard::answer_sent(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->busy = std::max(0, it->busy - 1);
    it->last_activity.start();
    // What was written still goes out: the socket closes once its buffer is empty.
    if (it->close_after && it->busy == 0) socket->disconnectFromHost();
}

void ConnectionGuard::sweep() {
    QList<QTcpSocket*> idle;
    QList<QTcpSocket*> slow;
    QList<QTcpSocket*> stuck_handshakes;
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        const Connection& c = *it;
        if (c.handshaking) {
            if (c.request_started.elapsed() > settings_.request_timeout_ms)
                stuck_handshakes << it.key();
            continue;
        }
        if (c.refusing || c.busy > 0) continue;
        if (c.receiving && c.request_started.elapsed() > settings_.request_timeout_ms)
            slow << it.key();
        else if (!c.receiving && c.last_activity.elapsed() > settings_.idle_timeout_ms)
            idle << it.key();
    }
    for (QTcpSocket* socket : stuck_handshakes) {
        if (connections_.contains(socket)) socket->abort();
    }
    for (QTcpSocket* socket : slow) {
        const auto it = connections_.find(socket);
        if (it != connections_.end()) refuse(socket, *it, 408);
    }
    // Closing may emit disconnected at once, which edits the table: not while iterating it.
    for (QTcpSocket* socket : idle) {
        if (connections_.contains(socket)) socket->disconnectFromHost();
    }
}
