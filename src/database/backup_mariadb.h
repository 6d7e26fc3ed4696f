#pragma once

#include "database/backup_control.h"
#include "database/backup_result.h"
#include "database/db_url.h"

#include <QDateTime>
#include <QString>

// Backup and restore of a MariaDB database through the server's own client programs:
// `mariadb-dump --single-transaction` (one consistent snapshot, the counters keep selling)
// into a dump file, and `mariadb` reading a dump back. Progress is in bytes: written to the
// dump (against an estimate from the tables' sizes) or read from it.
namespace backup_mariadb {

// The whole database or, with shop_id > 0, the shop's rows: the tables with a shop column in
// one snapshot, then those keyed through another table by a subquery, each in its own pass,
// then the tables of no shop whole.
BackupResult backup(const DbUrl& url, const QString& out_dir, int shop_id,
                    const QDateTime& taken_at, const BackupControl& control);

// Into the database of `target`, which must have no table or view (it is created when
// missing). A cancel or failure drops whatever the dump had created.
BackupResult restore(const QString& file, const DbUrl& target, const BackupControl& control);

} // namespace backup_mariadb
