#pragma once

#include "database/backup_control.h"
#include "database/backup_result.h"

#include <QDateTime>
#include <QString>

// Backup and restore of the offline SQLite file through SQLite's online backup API: a few
// hundred pages per step, so that progress and a cancel are seen while counters keep
// writing. The backup reads one snapshot (a read transaction held from the first step to the
// last), so it is the file as it was at one commit, and the writers are never blocked.
namespace backup_sqlite {

// Writes a new backup file of the database at `source_path` into `out_dir`; with shop_id > 0
// only that shop's rows stay in the copy.
BackupResult backup(const QString& source_path, const QString& out_dir, int shop_id,
                    const QDateTime& taken_at, const BackupControl& control);

// Copies the backup `file` into `target_path`, which must not exist or be an empty
// database; nothing is left at `target_path` by a cancel or failure.
BackupResult restore(const QString& file, const QString& target_path, const BackupControl& control);

} // namespace backup_sqlite
