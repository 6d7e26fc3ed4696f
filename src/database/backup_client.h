#pragma once

#include "database/db_url.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

class QTemporaryFile;

// The connection options of the MariaDB client programs (mariadb-dump, mariadb) for one
// database URL. The password goes only into an option file of mode 0600 that lives as long as
// this object, never onto a command line; the option file must be the programs' first
// argument, which arguments() takes care of.
class BackupClient {
public:
    // Throws DatabaseError when the option file cannot be written.
    explicit BackupClient(const DbUrl& url);
    ~BackupClient();
    BackupClient(const BackupClient&) = delete;
    BackupClient& operator=(const BackupClient&) = delete;

    // "--defaults-extra-file=...", then the connection options, then `extra`.
    QStringList arguments(const QStringList& extra) const;

    // The option file's "[client]" section for `url`; the one place that turns a URL into
    // client options (a TLS option of the URL belongs here as well).
    static QByteArray option_file_text(const DbUrl& url);

private:
    std::unique_ptr<QTemporaryFile> option_file_;
};
