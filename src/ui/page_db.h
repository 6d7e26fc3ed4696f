#pragma once

#include <QString>
#include <functional>

class DatabaseError;
class QWidget;
class Session;

// How a page tells the user that a database operation failed.
struct DbFailure {
    QString title = QStringLiteral("Hata");
    QString prefix;       // shown before the error's sentence (user_message)
    bool warning = false; // a warning box instead of an error box
    // When set, called instead of showing the box and printing the console line (for texts
    // that depend on the error).
    std::function<void(const DatabaseError&)> handle;
};

// The one way a page runs database work on its session. With a retry_line the
// reconnect-retry rule applies and the body may run a second time (retry_line is printed
// with "{attempt}" filled in); with an empty one it runs once. A DatabaseError rolls the
// session back, prints the driver's text on the console and is shown as `failure` says, in
// the words of user_message(); run_db then returns false. The body opens
// and commits its own Transaction when it writes.
bool run_db(QWidget* page, Session& session, const QString& retry_line,
            const std::function<void()>& body, const DbFailure& failure = {});

// What run_db does with a DatabaseError once the session is rolled back: `failure.handle`, or
// the console line and the box. For work that ran on a worker's own session.
void show_db_failure(QWidget* page, const DatabaseError& e, const DbFailure& failure = {});
