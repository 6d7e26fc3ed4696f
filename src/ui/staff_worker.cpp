/*
 * Fetches the staff list in run() on the worker's thread and hands the outcome over through the
 * result signal.
 */
#include "ui/staff_worker.h"

#include "services/staff_client.h"
#include "services/staff_texts.h"

StaffLoaderWorker::StaffLoaderWorker(QString api_base_url, StaffCredentials credentials,
                                     QObject* parent)
    : QThread(parent), api_base_url_(std::move(api_base_url)),
      credentials_(std::move(credentials)) {}

void StaffLoaderWorker::run() {
    // The client is created here, so its whole life stays on this thread.
    const StaffResult result = StaffClient(credentials_, api_base_url_).list_staff();
    emit finished(result.ok(), result.ok() ? result.answer : QVariantMap{},
                  staff_texts::list_message(result));
}
