/*
 * Reads one page of the trail off the caller's thread: the constructor only stores the filter, and
 * run() opens a session, queries it and emits one result, whether the reads succeeded or threw.
 */
#include "ui/audit_worker.h"

#include "database/audit_trail.h"
#include "database/database_error_text.h"
#include "models/console.h"

AuditWorker::AuditWorker(const AuditFilter& filter, QObject* parent)
    : QThread(parent), filter_(filter) {}

void AuditWorker::run() {
    QVector<AuditEntry> rows;
    QStringList users;
    QString error;
    // Declared outside the try so that the close below is reached after a throw too; it stays null
    // when get_session() itself fails.
    Session* session = nullptr;
    try {
        session = &db_manager.get_session();
        session->set_shop_id(filter_.shop_id);
        rows = audit_trail::audit_entries(*session, filter_);
        if (!filter_.after) users = audit_trail::audit_users(*session, filter_.shop_id);
    } catch (const DatabaseError& e) {
        rows.clear();
        users.clear();
        console_print(QStringLiteral("İşlem geçmişi okunamadı: ") + e.text());
        error = user_message(e);
    } catch (const std::exception& e) {
        rows.clear();
        error = QString::fromUtf8(e.what());
    }
    if (session) session->close();
    emit finished(rows, users, error);
}
