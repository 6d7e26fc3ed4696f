/*
 * Reads the page of report lines that follows a given key, on the worker's own thread, and emits
 * it with an error text that is empty on success.
 */
#include "ui/report_page_worker.h"

#include "database/db_connection.h"
#include "database/report_pages.h"
#include "models/sale.h"
#include "ui/report_session.h"

ReportPageWorker::ReportPageWorker(ReportType report_type, const QDateTime& start_dt,
                                   const QDateTime& end_dt, const ReportPageKey& after,
                                   int current_shop_id, QObject* parent)
    : QThread(parent), report_type_(report_type), start_dt_(start_dt), end_dt_(end_dt),
      after_(after), current_shop_id_(current_shop_id) {}

void ReportPageWorker::run() {
    ReportPage page;
    const QString error = report_session::read_on_own_session(
        current_shop_id_,
        QStringLiteral("ReportPageWorker (%1)").arg(report_type_name(report_type_)),
        [&](Session& session) {
            // Any type other than Purchase is read as sales.
            const TransactionMode mode = report_type_ == ReportType::Purchase
                                             ? TransactionMode::Purchase
                                             : TransactionMode::Sale;
            page = report_queries::report_page(session, mode, start_dt_, end_dt_, false, after_);
        });
    // Drops whatever was filled before the failure, so an error is emitted with an empty page.
    if (!error.isEmpty()) page = {};
    emit finished(page, error);
}
