/*
 * Turns a returned LoginResult and a thrown std::exception alike into one finished signal, so the
 * listener needs a single handler for success and failure.
 */
#include "ui/login_worker.h"

#include "services/login_client.h"
#include "services/login_texts.h"

#include <exception>

LoginWorker::LoginWorker(const QString& username, const QString& password,
                         const QString& api_base_url, QObject* parent)
    : QThread(parent), username_(username), password_(password), api_base_url_(api_base_url) {}

void LoginWorker::run() {
    LoginResult result;
    // An exception that escaped run() would terminate the whole program.
    try {
        result = LoginClient(api_base_url_, timeout_ms_).login(username_, password_);
    } catch (const std::exception& e) {
        result = LoginResult{false, {}, login_texts::unexpected_error(QString::fromUtf8(e.what()))};
    }
    emit finished(result.success, result.data, result.message);
}
