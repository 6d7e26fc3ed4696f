#pragma once

// One HTTP request on a connection of its own, written and read as raw bytes on the calling
// thread's event loop, so that many can be in flight at once and a test sees exactly what
// the server sent (status, body, when it closed). Header-only so that the benchmarks can use
// it without linking the test support library.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

namespace testsupport {

// A request as a client sends it; every method but GET gets a Content-Length.
inline QByteArray http_request_bytes(const QByteArray& method, const QByteArray& target,
                                     const QByteArray& content_type, const QByteArray& body) {
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!content_type.isEmpty()) r += "Content-Type: " + content_type + "\r\n";
    if (method != "GET") r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

class RawHttpCall {
public:
    // `source`: the local address to connect from (any address of 127.0.0.0/8 on loopback),
    // for a server that tells clients apart by address; null: the system's choice.
    RawHttpCall(quint16 port, const QByteArray& request, const QHostAddress& source = {}) {
        // Checked on arrival, so the time of the answer is taken when it came, not when asked.
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            data_ += socket_.readAll();
            answered();
        });
        QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed_ = true; });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this] { closed_ = true; });
        QObject::connect(&socket_, &QTcpSocket::connected,
                         [this, request] { socket_.write(request); });
        if (!source.isNull()) socket_.bind(source);
        socket_.connectToHost(QHostAddress::LocalHost, port);
        clock_.start();
    }

    // A whole answer (head and as much body as it announced) has arrived.
    bool answered() {
        if (answered_ms_ >= 0) return true;
        const qsizetype end = data_.indexOf("\r\n\r\n");
        if (end < 0) return false;
        static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
        const auto m = length.match(QString::fromLatin1(data_.left(end)));
        if (m.hasMatch() && data_.size() - end - 4 < m.captured(1).toLongLong()) return false;
        answered_ms_ = clock_.elapsed();
        return true;
    }
    // Answered, or the connection ended without a whole answer.
    bool finished() { return answered() || closed_; }
    bool closed() const { return closed_; }
    int status() const { return data_.mid(9, 3).toInt(); }
    QJsonObject json() const {
        return QJsonDocument::fromJson(data_.mid(data_.indexOf("\r\n\r\n") + 4)).object();
    }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
    // Milliseconds from the start of the call to its whole answer, -1 before.
    qint64 answered_ms() const { return answered_ms_; }
    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray data_;
    bool closed_ = false;
    QElapsedTimer clock_;
    qint64 answered_ms_ = -1;
};

} // namespace testsupport
