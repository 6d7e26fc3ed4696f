#pragma once

#include "models/staff_credentials.h"

#include <QString>
#include <QThread>
#include <QVariantMap>

// One staff-list request on a thread of its own.
//
// Its result signal is called `finished` like the thread's own end notice, which it
// overloads: connect &StaffLoaderWorker::finished for the result and &QThread::finished for
// the end of the thread.
class StaffLoaderWorker : public QThread {
    Q_OBJECT
public:
    StaffLoaderWorker(QString api_base_url, StaffCredentials credentials,
                      QObject* parent = nullptr);

    const QString& api_base_url() const { return api_base_url_; }

signals:
    // success, the whole answer (empty on failure), and "OK" or what went wrong.
    void finished(bool success, const QVariantMap& res, const QString& message);

protected:
    void run() override;

private:
    QString api_base_url_;
    StaffCredentials credentials_;
};
