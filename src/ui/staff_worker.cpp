#include "ui/staff_worker.h"

#include "services/staff_client.h"
#include "services/staff_texts.h"

StaffLoaderWorker::StaffLoaderWorker(QString api_base_url, UserInfo user_info, QObject* parent)
    : QThread(parent), api_base_url_(std::move(api_base_url)), user_info_(std::move(user_info)) {}

void StaffLoaderWorker::run() {
    const StaffResult result = StaffClient(user_info_, api_base_url_).list_staff();
    emit finished(result.ok(), result.ok() ? result.answer : QVariantMap{},
                  staff_texts::list_message(result));
}
