#pragma once

#include <QString>

// How a backup or a restore ended. A cancelled or failed job leaves no backup file and no
// partly restored database behind; `error` then says why, in Turkish, for the user.
struct BackupResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    QString file;     // the backup written, or the backup restored from
    qint64 bytes = 0; // bytes written (backup) or read (restore)

    static BackupResult failed(const QString& why) {
        BackupResult r;
        r.error = why;
        return r;
    }
    static BackupResult cancelled_by_user() {
        BackupResult r;
        r.cancelled = true;
        r.error = QStringLiteral("İşlem iptal edildi.");
        return r;
    }
};
