#pragma once

// A tiny HTTP server on a loopback port, running on a thread of its own (the clients block
// the test's thread while they wait). It plays what the vendor stand-in cannot: broken
// bodies, odd statuses, silence, a dropped connection. Header-only; used by the service
// tests.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class ScriptedHttpServer : public QThread {
public:
    enum class Mode {
        Respond, // answer with the scripted status and body
        Silent,  // read the request and never answer
        Drop,    // read the request and close the connection without a word
    };

    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    ScriptedHttpServer() {
        start();
        ready_.acquire();
    }
    ~ScriptedHttpServer() override {
        quit();
        wait();
    }

    void respond(int status, const QByteArray& body,
                 const QByteArray& content_type = "application/json") {
        QMutexLocker lock(&mutex_);
        mode_ = Mode::Respond;
        status_ = status;
        body_ = body;
        content_type_ = content_type;
    }
    void set_mode(Mode mode) {
        QMutexLocker lock(&mutex_);
        mode_ = mode;
    }

    quint16 port() const { return port_; }
    QString base_url() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }

    QList<Request> requests() const {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    Request request;
                    if (!parse(*buffer, &request)) return;
                    buffer->clear();
                    serve(socket, request);
                });
            }
        });
        ready_.release();
        exec();
    }

private:
    static bool parse(const QByteArray& data, Request* out) {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QList<QByteArray> lines = data.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        out->method = first.value(0);
        out->target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                out->headers.insert(lines[i].left(colon).trimmed().toLower(),
                                    lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = out->headers.value("content-length", "0").toLongLong();
        if (data.size() - (end + 4) < length) return false;
        out->body = data.mid(end + 4, length);
        return true;
    }

    void serve(QTcpSocket* socket, const Request& request) {
        Mode mode;
        int status;
        QByteArray body, content_type;
        {
            QMutexLocker lock(&mutex_);
            requests_.append(request);
            mode = mode_;
            status = status_;
            body = body_;
            content_type = content_type_;
        }
        if (mode == Mode::Silent) return;
        if (mode == Mode::Drop) {
            socket->abort();
            return;
        }
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
        answer += "Content-Type: " + content_type + "\r\n";
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n";
        answer += body;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    mutable QMutex mutex_;
    QSemaphore ready_;
    quint16 port_ = 0;
    Mode mode_ = Mode::Respond;
    int status_ = 200;
    QByteArray body_ = "{}";
    QByteArray content_type_ = "application/json";
    QList<Request> requests_;
};
