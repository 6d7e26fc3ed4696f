/*
 * Counts a search's customers once and turns a DatabaseError or other standard exception into
 * text, so a failure reaches the receiver through the same signal as a count.
 */
#include "ui/customer_count_worker.h"

#include "database/customer_list_page.h"
#include "database/database_error_text.h"
#include "models/console.h"

CustomerCountWorker::CustomerCountWorker(int shop_id, QString search_text, QObject* parent)
    : QThread(parent), shop_id_(shop_id), search_text_(std::move(search_text)) {}

void CustomerCountWorker::run() {
    qint64 count = -1;
    QString error;
    // Stays null when get_session() throws, and close() is then skipped.
    Session* session = nullptr;
    try {
        session = &db_manager.get_session();
        session->set_shop_id(shop_id_);
        count = queries::customer_list_count(*session, shop_id_, search_text_);
    } catch (const DatabaseError& e) {
        console_print(QStringLiteral("Müşteri sayısı okunamadı: ") + e.text());
        error = user_message(e);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (session) session->close();
    emit counted(count, error);
}
