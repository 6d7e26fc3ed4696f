/*
 * Answers customer list requests one after another on the loader's own thread. run() starts with
 * the request given at construction, emits the answer, then sleeps until offer() leaves another
 * request or retire() ends the loop. mutex_ guards next_, busy_ and retired_, which the asking
 * side shares with the loop; it is not held while the database is read or the answer is emitted.
 */
#include "ui/customer_worker.h"

#include "database/database_error_text.h"
#include "models/console.h"

namespace {

CustomerListResult answer(const CustomerListRequest& request, bool& session_taken) {
    CustomerListResult r;
    r.serial = request.serial;
    r.count = request.count;
    r.first_page = !request.count && !request.after;
    r.search = request.search;
    try {
        Session& session = db_manager.get_session();
        // Set only once get_session() has returned: if that call throws, there is no session for
        // the code below or run() to close.
        session_taken = true;
        session.set_shop_id(request.shop_id);
        if (request.count) {
            r.total = queries::customer_list_count(session, request.shop_id, request.search);
        } else {
            queries::CustomerListPage page = queries::customer_list_page(
                session, request.shop_id, request.search, request.after);
            r.rows = std::move(page.rows);
            r.more = page.more;
        }
    } catch (const DatabaseError& e) {
        r.rows.clear();
        r.more = false;
        r.total = -1;
        console_print((request.count ? QStringLiteral("Müşteri sayısı okunamadı: ")
                                     : QStringLiteral("Müşteri listesi okunamadı: ")) +
                      e.text());
        r.error = user_message(e);
    } catch (const std::exception& e) {
        r.rows.clear();
        r.more = false;
        r.total = -1;
        r.error = QString::fromUtf8(e.what());
    }
    // After a failure the next request starts on a fresh connection.
    if (!r.error.isEmpty() && session_taken) {
        db_manager.get_session().close();
        session_taken = false;
    }
    return r;
}

} // namespace

CustomerLoaderWorker::CustomerLoaderWorker(CustomerListRequest first, QObject* parent)
    : QThread(parent), first_(std::move(first)) {}

// busy_ is set here under the lock, not when the thread wakes, so a second offer made before then
// gets false instead of overwriting next_.
bool CustomerLoaderWorker::offer(const CustomerListRequest& next) {
    const QMutexLocker lock(&mutex_);
    if (busy_ || retired_) return false;
    next_ = next;
    busy_ = true;
    wake_.wakeOne();
    return true;
}

void CustomerLoaderWorker::retire() {
    const QMutexLocker lock(&mutex_);
    retired_ = true;
    wake_.wakeOne();
}

void CustomerLoaderWorker::run() {
    bool session_taken = false;
    CustomerListRequest request = first_;
    for (;;) {
        emit finished(answer(request, session_taken));
        QMutexLocker lock(&mutex_);
        busy_ = false; // offer() hands no request to a busy loader: next_ is empty
        while (!next_ && !retired_)
            wake_.wait(&mutex_);
        // A request accepted just before retire() is still answered: next_ is set, so the loop
        // goes round once more and ends here afterwards.
        if (!next_) break;
        request = *std::exchange(next_, std::nullopt);
    }
    // The thread's connection goes back when the thread ends.
    if (session_taken) db_manager.get_session().close();
}
