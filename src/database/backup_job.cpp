/*
 * Turns one set of options into a call of the MariaDB or SQLite backend. The URL's kind picks the
 * backend and the direction picks backup or restore; progress and cancellation reach the backend
 * through a control object that lives for the length of run(). A bad URL or a mismatched file
 * comes back as a result with an error text, before any database is opened.
 */
#include "database/backup_job.h"

#include "database/backup_control.h"
#include "database/backup_file.h"
#include "database/backup_mariadb.h"
#include "database/backup_sqlite.h"
#include "database/database_error.h"
#include "database/db_url.h"

BackupJob::Options BackupJob::backup_options(const QString& url, const QString& out_dir,
                                             int shop_id) {
    Options o;
    o.direction = Direction::Backup;
    o.url = url;
    o.out_dir = out_dir;
    o.shop_id = shop_id;
    return o;
}

BackupJob::Options BackupJob::restore_options(const QString& file, const QString& target_url) {
    Options o;
    o.direction = Direction::Restore;
    o.url = target_url;
    o.file = file;
    return o;
}

BackupJob::BackupJob(Options options) : options_(std::move(options)) {}

std::optional<QDateTime> BackupJob::taken_at(const QString& file) {
    return backup_file::taken_at(file);
}

BackupResult BackupJob::run() {
    DbUrl url;
    try {
        url = DbUrl::parse(options_.url);
    } catch (const DatabaseError& e) {
        BackupResult r;
        r.error = e.text();
        return r;
    }
    BackupControl control;
    control.progress = progress_;
    // The backend gets a pointer to the job's own flag, so a cancel() from another thread is seen
    // while it runs. Nothing resets the flag: a job cancelled before run() starts out cancelled.
    control.cancel = &cancel_;
    control.pages_per_step = options_.pages_per_step;
    const bool mysql = url.kind == DbUrl::Kind::Mysql;
    if (options_.direction == Direction::Backup) {
        // The moment named in the file and its name: the snapshot is taken right after it.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return mysql ? backup_mariadb::backup(url, options_.out_dir, options_.shop_id, now, control)
                     : backup_sqlite::backup(url.sqlite_path, options_.out_dir, options_.shop_id,
                                             now, control);
    }
    // Dumps go with MariaDB and other files with SQLite, so the two values must agree. A .sql file
    // with a SQLite URL gives true against false and is refused.
    if (backup_file::is_dump(options_.file) != mysql) {
        BackupResult r;
        r.error = mysql ? QStringLiteral("Bir SQLite yedeği MariaDB veritabanına dönülemez.")
                        : QStringLiteral("Bir MariaDB yedeği SQLite dosyasına dönülemez.");
        return r;
    }
    return mysql ? backup_mariadb::restore(options_.file, url, control)
                 : backup_sqlite::restore(options_.file, url.sqlite_path, control);
}
