#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The backup files: their names, and when a backup was taken as the file itself records it
// (the SQLite file in a table of its own, a dump in its header comment).
namespace backup_file {

inline constexpr const char* SQLITE_SUFFIX = "sqlite";
inline constexpr const char* DUMP_SUFFIX = "sql";
// The first line of every dump the program writes.
inline constexpr const char* DUMP_FIRST_LINE = "-- Velmora backup";
inline constexpr const char* DUMP_TAKEN_AT = "-- taken_at: ";

// "velmora-YYYYMMDD-HHMMSS.<suffix>" in `dir` for the local time of `taken_at`, with "-2",
// "-3", ... before the suffix while such a file exists already.
QString new_backup_path(const QString& dir, const QDateTime& taken_at, const char* suffix);

// Whether the file is a dump (else a SQLite file), by its name.
bool is_dump(const QString& path);

// When the backup was taken (UTC), or nothing for a file that does not record it.
std::optional<QDateTime> taken_at(const QString& path);

// The time as the header and the SQLite table keep it: ISO 8601 in UTC.
QString time_text(const QDateTime& t);

} // namespace backup_file
