#include "ui/report_page_worker.h"

#include "database/database_error_text.h"
#include "database/db_connection.h"
#include "database/report_pages.h"
#include "models/console.h"
#include "models/sale.h"

ReportPageWorker::ReportPageWorker(ReportType report_type, const QDateTime& start_dt,
                                   const QDateTime& end_dt, const ReportPageKey& after,
                                   int current_shop_id, QObject* parent)
    : QThread(parent), report_type_(report_type), start_dt_(start_dt), end_dt_(end_dt),
      after_(after), current_shop_id_(current_shop_id) {}

void ReportPageWorker::run() {
    ReportPage page;
    QString error;
    QString console_text;
    Session* session = nullptr;
    try {
        session = &SessionLocal();
        session->set_shop_id(current_shop_id_);
        if (current_shop_id_ != db_manager.current_shop_id())
            throw DatabaseError(QStringLiteral("Rapor istenen dükkân (%1) etkin dükkân (%2) "
                                               "değil")
                                    .arg(current_shop_id_)
                                    .arg(db_manager.current_shop_id()));
        const TransactionMode mode = report_type_ == ReportType::Purchase
                                         ? TransactionMode::Purchase
                                         : TransactionMode::Sale;
        page = report_queries::report_page(*session, mode, start_dt_, end_dt_, false, after_);
    } catch (const DatabaseError& e) {
        error = user_message(e);
        console_text = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        if (session) session->rollback();
        page = {};
        console_print(QStringLiteral("ReportPageWorker (%1) hata: %2")
                          .arg(report_type_name(report_type_),
                               console_text.isEmpty() ? error : console_text));
    }
    if (session) session->close();
    emit finished(page, error);
}
