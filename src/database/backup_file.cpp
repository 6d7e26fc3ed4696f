/*
 * Names new backup files and reads back the moment a backup was taken. The file name alone decides
 * which reader is used: a dump is scanned as text, anything else is opened as a SQLite database.
 * Either way an unreadable or missing time gives nothing instead of an error, so callers can use
 * the result as a test for a real backup.
 */
#include "database/backup_file.h"

#include "database/backup_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace backup_file {

QString new_backup_path(const QString& dir, const QDateTime& taken_at, const char* suffix) {
    const QString stem = QStringLiteral("velmora-") +
                         taken_at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir d(dir);
    QString path = d.filePath(QStringLiteral("%1.%2").arg(stem, QLatin1String(suffix)));
    // Counting starts at 2 because the plain name is the first: after velmora-20250102-030405.sql
    // comes velmora-20250102-030405-2.sql.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = d.filePath(QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(QLatin1String(suffix)));
    return path;
}

bool is_dump(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String(DUMP_SUFFIX), Qt::CaseInsensitive) == 0;
}

QString time_text(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

namespace {

std::optional<QDateTime> parsed(const QString& text) {
    // Trimming removes the line end that a header line still carries.
    QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

std::optional<QDateTime> dump_time(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // The exact first line is required, so a dump made by other means yields no time.
    if (QString::fromUtf8(f.readLine()).trimmed() != QLatin1String(DUMP_FIRST_LINE))
        return std::nullopt;
    // The header is a few comment lines; the first statement ends it.
    for (int i = 0; i < 10 && !f.atEnd(); ++i) {
        const QString line = QString::fromUtf8(f.readLine());
        if (line.startsWith(QLatin1String(DUMP_TAKEN_AT)))
            return parsed(line.mid(int(qstrlen(DUMP_TAKEN_AT))));
        if (!line.startsWith(QLatin1String("--"))) break;
    }
    return std::nullopt;
}

std::optional<QDateTime> sqlite_time(const QString& path) {
    sqlite3* db = nullptr;
    std::optional<QDateTime> out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            QByteArray("SELECT taken_at FROM ") + backup_catalogue::INFO_TABLE + " LIMIT 1";
        // A SQLite file without the info table fails at prepare and an empty table gives no row;
        // both leave the result empty.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = parsed(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        // The text column belongs to the statement, so it is converted before this call. The
        // statement must be finalized before the connection can close.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

std::optional<QDateTime> taken_at(const QString& path) {
    return is_dump(path) ? dump_time(path) : sqlite_time(path);
}

} // namespace backup_file
