/*
 * Runs a caller's read on the thread's session, with the shop set first, and turns a thrown
 * std::exception into the text it returns. The session pointer stays null until SessionLocal() has
 * answered, so a failure there skips both rollback and close. After any other caught failure the
 * rollback comes before the close.
 */
#include "ui/report_session.h"

#include "database/database_error_text.h"
#include "models/console.h"

namespace report_session {

QString read_on_own_session(int shop_id, const QString& who,
                            const std::function<void(Session&)>& read) {
    QString error;
    QString console_text;
    Session* session = nullptr;
    try {
        session = &SessionLocal();
        session->set_shop_id(shop_id);
        // Thrown inside the try, so a mismatch is rolled back, logged and returned like a failed
        // read, and `read` never runs.
        if (shop_id != db_manager.current_shop_id())
            throw DatabaseError(QStringLiteral("Rapor istenen dükkân (%1) etkin dükkân (%2) "
                                               "değil")
                                    .arg(shop_id)
                                    .arg(db_manager.current_shop_id()));
        read(*session);
    } catch (const DatabaseError& e) {
        // The page shows the sentence; the driver's own words go to the console below.
        error = user_message(e);
        console_text = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        if (session) session->rollback();
        console_print(
            QStringLiteral("%1 hata: %2").arg(who, console_text.isEmpty() ? error : console_text));
    }
    if (session) session->close();
    return error;
}

} // namespace report_session
