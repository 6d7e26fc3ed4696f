/*
 * Fills one ChartData on the worker's own thread: money per day, then stock per day, both read in
 * a single session, and emitted whether or not the read worked.
 */
#include "ui/report_charts_worker.h"

#include "database/db_connection.h"
#include "database/report_series_queries.h"
#include "ui/report_session.h"

ReportChartsWorker::ReportChartsWorker(const QDate& first, const QDate& last,
                                       const QDate& stock_first, const QDate& stock_last,
                                       int current_shop_id, QObject* parent)
    : QThread(parent), first_(first), last_(last), stock_first_(stock_first),
      stock_last_(stock_last), current_shop_id_(current_shop_id) {}

void ReportChartsWorker::run() {
    ChartData data;
    data.error = report_session::read_on_own_session(
        current_shop_id_, QStringLiteral("ReportChartsWorker"), [&](Session& session) {
            data.money = report_series_queries::money_by_day(session, first_, last_);
            data.stock = report_series_queries::stock_by_day(session, stock_first_, stock_last_);
        });
    // A failure in the second read can leave the first one's figures behind, so an error goes out
    // with both cleared.
    if (!data.error.isEmpty()) {
        data.money = {};
        data.stock = {};
    }
    emit finished(data);
}
