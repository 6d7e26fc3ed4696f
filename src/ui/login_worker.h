#pragma once

#include "services/vendor_http.h"
#include "velmora_settings.h"

#include <QString>
#include <QThread>
#include <QVariantMap>

// Sends one login request on its own thread and reports once through `finished`.
// The inputs are copied at construction; the worker touches no widget and no session.
class LoginWorker : public QThread {
    Q_OBJECT
public:
    LoginWorker(const QString& username, const QString& password,
                const QString& api_base_url = QString::fromUtf8(VELMORA_API_BASE_URL),
                QObject* parent = nullptr);

    // How long the request may take; set before start().
    void set_timeout_ms(int timeout_ms) { timeout_ms_ = timeout_ms; }

signals:
    // success; the whole answer, {offline_mode_available: true} after a transport failure,
    // or empty; the text for the user. Hides QThread::finished on purpose: this is the one
    // result signal, QThread::finished still marks the end of the thread.
    void finished(bool success, const QVariantMap& data, const QString& message);

protected:
    void run() override;

private:
    QString username_;
    QString password_;
    QString api_base_url_;
    int timeout_ms_ = VendorHttp::DEFAULT_TIMEOUT_MS;
};
