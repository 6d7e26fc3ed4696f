/*
 * Reads a shop's customer list away from the thread that asked for it. The constructor only keeps
 * the shop and the search text; run() opens the session, queries, closes the session and then
 * emits one result, with an empty list whenever there is an error text.
 */
#include "ui/customer_worker.h"

#include "database/customer_queries.h"
#include "database/database_error_text.h"
#include "models/console.h"

CustomerLoaderWorker::CustomerLoaderWorker(int shop_id, QString search_text, QObject* parent)
    : QThread(parent), shop_id_(shop_id), search_text_(std::move(search_text)) {}

void CustomerLoaderWorker::run() {
    QVector<Customer> data;
    QString error;
    // Stays null if get_session() throws, so the close below is skipped when there is no session.
    Session* session = nullptr;
    try {
        session = &db_manager.get_session();
        session->set_shop_id(shop_id_);
        data = queries::customer_list(*session, shop_id_, search_text_);
    } catch (const DatabaseError& e) {
        data.clear();
        console_print(QStringLiteral("Müşteri listesi okunamadı: ") + e.text());
        error = user_message(e);
    } catch (const std::exception& e) {
        data.clear();
        error = QString::fromUtf8(e.what());
    }
    // The thread's connection goes back at once; the next loader makes its own.
    if (session) session->close();
    emit finished(data, error);
}
