#include "ui/report_charts_worker.h"

#include "database/database_error_text.h"
#include "database/db_connection.h"
#include "database/report_series_queries.h"
#include "models/console.h"

ReportChartsWorker::ReportChartsWorker(const QDate& first, const QDate& last,
                                       const QDate& stock_first, const QDate& stock_last,
                                       int current_shop_id, QObject* parent)
    : QThread(parent), first_(first), last_(last), stock_first_(stock_first),
      stock_last_(stock_last), current_shop_id_(current_shop_id) {}

void ReportChartsWorker::run() {
    ChartData data;
    QString console_text;
    Session* session = nullptr;
    try {
        session = &SessionLocal();
        session->set_shop_id(current_shop_id_);
        // A session of another shop than the active one reads nothing: say so rather than
        // draw empty charts under the shop's name.
        if (current_shop_id_ != db_manager.current_shop_id())
            throw DatabaseError(QStringLiteral("Rapor istenen dükkân (%1) etkin dükkân (%2) "
                                               "değil")
                                    .arg(current_shop_id_)
                                    .arg(db_manager.current_shop_id()));
        data.money = report_series_queries::money_by_day(*session, first_, last_);
        data.stock = report_series_queries::stock_by_day(*session, stock_first_, stock_last_);
    } catch (const DatabaseError& e) {
        data.error = user_message(e);
        console_text = e.text();
    } catch (const std::exception& e) {
        data.error = QString::fromUtf8(e.what());
    }
    if (!data.error.isEmpty()) {
        if (session) session->rollback();
        data.money = {};
        data.stock = {};
        console_print(QStringLiteral("ReportChartsWorker hata: %1")
                          .arg(console_text.isEmpty() ? data.error : console_text));
    }
    // The connection goes back before the page hears of the result, whatever happened.
    if (session) session->close();
    emit finished(data);
}
