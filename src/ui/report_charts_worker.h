#pragma once

#include "models/report_series.h"

#include <QDate>
#include <QThread>

// The chart figures of one request, read on a thread of its own on that thread's own database
// session, which it closes before it reports. Reports once through finished(data), after a
// failure too.
class ReportChartsWorker : public QThread {
    Q_OBJECT
public:
    // The money per day over `first`..`last`, the stock per day over `stock_first`..`stock_last`.
    ReportChartsWorker(const QDate& first, const QDate& last, const QDate& stock_first,
                       const QDate& stock_last, int current_shop_id, QObject* parent = nullptr);

signals:
    // Hides QThread::finished() by name; connect QThread's own as &QThread::finished.
    void finished(const ChartData& data);

protected:
    void run() override;

private:
    QDate first_;
    QDate last_;
    QDate stock_first_;
    QDate stock_last_;
    int current_shop_id_;
};
