/*
 * Runs a page's database work and turns a DatabaseError into a call of the caller's handler or
 * into a console line and a message box. Both ways of running the body in run_db lead to one
 * catch, so the page has just the returned bool to check.
 */
#include "ui/page_db.h"

#include "database/database_error_text.h"
#include "database/db_connection.h"
#include "models/console.h"
#include "ui/custom_message_box.h"

bool run_db(QWidget* page, Session& session, const QString& retry_line,
            const std::function<void()>& body, const DbFailure& failure) {
    try {
        if (retry_line.isEmpty()) {
            try {
                body();
            } catch (...) {
                // Any exception type rolls back here; on the rethrow a DatabaseError reaches the
                // outer catch, while others leave run_db.
                session.rollback();
                throw;
            }
        } else {
            run_with_reconnect_retry(session, retry_line, [&](int) { body(); });
        }
        return true;
    } catch (const DatabaseError& e) {
        show_db_failure(page, e, failure);
        return false;
    }
}

void show_db_failure(QWidget* page, const DatabaseError& e, const DbFailure& failure) {
    if (failure.handle) {
        failure.handle(e);
        return;
    }
    // The driver's own words stay on the console; the box says them after the sentence.
    console_print(QStringLiteral("Veritabanı hatası: ") + e.text());
    if (failure.warning) {
        CustomMessageBox::show_warning(page, failure.title, failure.prefix + user_message(e));
    } else {
        CustomMessageBox::show_error(page, failure.title, failure.prefix + user_message(e));
    }
}
