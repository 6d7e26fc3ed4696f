#pragma once

#include "database/db_connection.h"
#include "models/report_records.h"

#include <QDateTime>
#include <QThread>
#include <optional>
#include <utility>

// One report computed on a thread of its own, on that thread's own database session, which
// it closes before it reports. Reports once through finished(result), after a failure too.
class ReportsWorker : public QThread {
    Q_OBJECT
public:
    using Range = std::pair<QDateTime, QDateTime>;

    ReportsWorker(ReportType report_type, const QDateTime& start_dt, const QDateTime& end_dt,
                  const std::optional<Range>& custom_range = std::nullopt, int current_shop_id = 1,
                  QObject* parent = nullptr);

    // The stock report's "now"; the current local time when never set. Call before start().
    void set_now(const QDateTime& now) { fixed_now_ = now; }

    StockReport calculate_stock(Session& session) const;
    double get_gram_balance_at(Session& session, const QDateTime& t) const;
    CoinCounts get_sarrafiye_counts_at(Session& session, const QDateTime& t) const;

    ReportType report_type() const { return report_type_; }
    const QDateTime& start_dt() const { return start_dt_; }
    const QDateTime& end_dt() const { return end_dt_; }

signals:
    // Hides QThread::finished() by name; connect QThread's own as &QThread::finished.
    void finished(const ReportResult& result);

protected:
    void run() override;

private:
    QDateTime now() const;
    StockPoint point_at(Session& session, const QDateTime& t) const;

    ReportType report_type_;
    QDateTime start_dt_;
    QDateTime end_dt_;
    std::optional<Range> custom_range_;
    int current_shop_id_;
    QDateTime fixed_now_;
};
