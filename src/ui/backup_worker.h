#pragma once

#include "database/backup_job.h"

#include <QMetaType>
#include <QThread>
#include <functional>

// Runs one backup or restore off the UI thread. Progress arrives queued as `progressed`, the
// end once as `job_finished`; cancel() may be called from the UI thread at any time.
class BackupWorker : public QThread {
    Q_OBJECT
public:
    explicit BackupWorker(const BackupJob::Options& options, QObject* parent = nullptr);
    ~BackupWorker() override;

    void cancel() { job_.cancel(); }
    // Runs on the worker's thread after every progress report, before the job looks at a
    // cancel: a test holds the job there until it has pressed "İptal".
    void set_step_hook(std::function<void()> hook) { step_hook_ = std::move(hook); }

signals:
    void progressed(qint64 done, qint64 total);
    void job_finished(const BackupResult& result);

protected:
    void run() override;

private:
    BackupJob job_;
    std::function<void()> step_hook_;
};

Q_DECLARE_METATYPE(BackupResult)
