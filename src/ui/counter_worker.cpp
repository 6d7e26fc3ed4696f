/*
 * Runs one database job on its own thread and reports the result by signal. run() opens the
 * session, lets work() fill the outcome field that belongs to the job's kind, and turns exceptions
 * into an error in the outcome. Rollback, close and report then follow in that order.
 */
#include "ui/counter_worker.h"

#include "database/checkout_mismatch.h"
#include "database/db_connection.h"

CounterWorker::CounterWorker(quint64 request, CounterJob job)
    : QThread(nullptr), request_(request), job_(std::move(job)) {}

void CounterWorker::run() {
    CounterOutcome out;
    // Copied before anything can throw, so a failed job also reports which request it answers.
    out.request = request_;
    out.job = job_;
    Session* session = nullptr;
    try {
        session = &SessionLocal();
        session->set_shop_id(job_.shop_id);
        session->set_user(job_.user_login, job_.user_role);
        work(*session, out);
    } catch (const CheckoutMismatch& e) {
        // Caught before the broader handlers so that the flag is set; the error itself is kept as
        // a plain DatabaseError.
        out.error = e;
        out.mismatch = true;
    } catch (const DatabaseError& e) {
        out.error = e;
    } catch (const std::exception& e) {
        out.error = DatabaseError(QString::fromUtf8(e.what()));
    }
    // A product may have been filled in before a later step failed, so partial results are
    // dropped. The session is null when opening it threw.
    if (out.error) {
        out.product.reset();
        out.found.reset();
        if (session) session->rollback();
    }
    // The connection goes back before the page hears of the outcome.
    if (session) session->close();
    emit reported(out);
}

void CounterWorker::work(Session& session, CounterOutcome& out) const {
    switch (job_.kind) {
    case CounterJob::Kind::Lookup:
        out.product = queries::find_product_by_barcode(session, job_.barcode);
        break;
    case CounterJob::Kind::Coin:
        // The press's key is kept through the reruns: a lost commit answer cannot create the
        // coin's product twice.
        run_with_reconnect_retry(
            session,
            QStringLiteral("Connection lost in sarrafiye (attempt {attempt}), retrying..."),
            [&](int) {
                out.product = queries::find_or_create_coin_product(session, job_.key,
                                                                   job_.coin_name, job_.shop_id);
            });
        break;
    case CounterJob::Kind::Checkout:
        out.checkout =
            queries::record_checkout_once(session, job_.key, job_.mode, job_.shop_id, job_.total,
                                          job_.lines, &job_.snapshot, job_.may_be_stored);
        break;
    case CounterJob::Kind::FindCheckout:
        out.found = queries::find_checkout_once(session, job_.key);
        break;
    }
}
