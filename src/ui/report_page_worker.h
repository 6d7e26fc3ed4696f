#pragma once

#include "models/report_records.h"

#include <QDateTime>
#include <QThread>

// The next page of a sales or purchase report's lines, read on a thread of its own and on
// that thread's own session, which it closes before it reports. Reports once through
// finished(page, error); the error is empty when the read succeeded.
class ReportPageWorker : public QThread {
    Q_OBJECT
public:
    ReportPageWorker(ReportType report_type, const QDateTime& start_dt, const QDateTime& end_dt,
                     const ReportPageKey& after, int current_shop_id, QObject* parent = nullptr);

signals:
    // Hides QThread::finished() by name; connect QThread's own as &QThread::finished.
    void finished(const ReportPage& page, const QString& error);

protected:
    void run() override;

private:
    ReportType report_type_;
    QDateTime start_dt_;
    QDateTime end_dt_;
    ReportPageKey after_;
    int current_shop_id_;
};
