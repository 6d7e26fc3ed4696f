#pragma once

// A tiny HTTP server on a loopback port, running on a thread of its own (the clients block
// the test's thread while they wait). It plays what the vendor stand-in cannot: broken
// bodies, odd statuses, silence, a dropped connection, and an answer held back until the
// test releases it. Header-only; used by the service and window tests.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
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
        Hold,    // read the request and answer it only when release() is called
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

    // Answers every held request with the scripted status and body; later requests are
    // answered at once (the mode goes back to Respond).
    void release() {
        {
            QMutexLocker lock(&mutex_);
            mode_ = Mode::Respond;
        }
        QMetaObject::invokeMethod(context_, [this] {
            QList<QPointer<QTcpSocket>> held;
            {
                QMutexLocker lock(&mutex_);
                held.swap(held_);
            }
            for (const QPointer<QTcpSocket>& socket : held)
                if (socket) answer(socket);
        });
    }

    quint16 port() const { return port_; }
    QString base_url() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }

    QList<Request> requests() const {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

protected:
    void run() override {
        QObject context;
        context_ = &context;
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
        {
            QMutexLocker lock(&mutex_);
            requests_.append(request);
            mode = mode_;
        }
        if (mode == Mode::Silent) return;
        if (mode == Mode::Drop) {
            socket->abort();
            return;
        }
        if (mode == Mode::Hold) {
            QMutexLocker lock(&mutex_);
            held_.append(socket);
            return;
        }
        answer(socket);
    }

    void answer(QTcpSocket* socket) {
        int status;
        QByteArray body, content_type;
        {
            QMutexLocker lock(&mutex_);
            status = status_;
            body = body_;
            content_type = content_type_;
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
        reply += "Content-Type: " + content_type + "\r\n";
        reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    mutable QMutex mutex_;
    QSemaphore ready_;
    QObject* context_ = nullptr; // lives on the server's thread
    QList<QPointer<QTcpSocket>> held_;
    quint16 port_ = 0;
    Mode mode_ = Mode::Respond;
    int status_ = 200;
    QByteArray body_ = "{}";
    QByteArray content_type_ = "application/json";
    QList<Request> requests_;
};
