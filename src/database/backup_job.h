#pragma once

#include "database/backup_result.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// One backup or restore, run on the calling thread by run() (a worker thread in the program,
// the main thread of velmora-backup). Progress is reported in bytes through the callback on
// that thread; cancel() may be called from any thread, the callback included, and stops the
// job at its next step without leaving a backup file or a partly restored database.
class BackupJob {
public:
    enum class Direction { Backup, Restore };
    using Progress = std::function<void(qint64 done, qint64 total)>;

    struct Options {
        Direction direction = Direction::Backup;
        QString url;     // the database backed up, or the one restored into
        QString out_dir; // backup: the folder of the new file
        int shop_id = 0; // backup: only this shop's rows when above 0
        QString file;    // restore: the backup file
        // SQLite: pages copied per step of the backup API.
        int pages_per_step = 256;
    };

    static Options backup_options(const QString& url, const QString& out_dir, int shop_id = 0);
    static Options restore_options(const QString& file, const QString& target_url);

    explicit BackupJob(Options options);
    BackupJob(const BackupJob&) = delete;
    BackupJob& operator=(const BackupJob&) = delete;

    void set_progress(Progress progress) { progress_ = std::move(progress); }
    void cancel() { cancel_ = true; }
    bool cancel_requested() const { return cancel_; }
    const Options& options() const { return options_; }

    BackupResult run();

    // When the backup in `file` was taken, as the file records it (UTC).
    static std::optional<QDateTime> taken_at(const QString& file);

private:
    Options options_;
    Progress progress_;
    std::atomic<bool> cancel_{false};
};
