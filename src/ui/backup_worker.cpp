#include "ui/backup_worker.h"

BackupWorker::BackupWorker(const BackupJob::Options& options, QObject* parent)
    : QThread(parent), job_(options) {
    qRegisterMetaType<BackupResult>();
}

BackupWorker::~BackupWorker() {
    // Never destroyed while running (finished -> deleteLater); this is the last guard.
    job_.cancel();
    wait();
}

void BackupWorker::run() {
    int permille = -1;
    job_.set_progress([this, &permille](qint64 done, qint64 total) {
        // One signal per thousandth is all a progress bar can show.
        const int now = total > 0 ? int(done * 1000 / total) : 0;
        if (now != permille) {
            permille = now;
            emit progressed(done, total);
        }
        if (step_hook_) step_hook_();
    });
    emit job_finished(job_.run());
}
