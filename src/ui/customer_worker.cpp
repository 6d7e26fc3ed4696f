#include "ui/customer_worker.h"

#include "database/database_error_text.h"
#include "models/console.h"

CustomerLoaderWorker::CustomerLoaderWorker(int shop_id, QString search_text,
                                           std::optional<queries::CustomerListCursor> after,
                                           QObject* parent)
    : QThread(parent), shop_id_(shop_id), search_text_(std::move(search_text)),
      after_(std::move(after)) {}

void CustomerLoaderWorker::run() {
    queries::CustomerListPage page;
    QString error;
    Session* session = nullptr;
    try {
        session = &db_manager.get_session();
        session->set_shop_id(shop_id_);
        page = queries::customer_list_page(*session, shop_id_, search_text_, after_);
    } catch (const DatabaseError& e) {
        page = {};
        console_print(QStringLiteral("Müşteri listesi okunamadı: ") + e.text());
        error = user_message(e);
    } catch (const std::exception& e) {
        page = {};
        error = QString::fromUtf8(e.what());
    }
    // The thread's connection goes back at once; the next loader makes its own.
    if (session) session->close();
    emit finished(page.rows, page.more, error);
}
