#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions between row fields and bound values, the same for every table.
namespace sql_values {

// A date-time as stored: SQLite text "YYYY-MM-DD HH:MM:SS.ffffff", MySQL whole seconds.
QVariant from_datetime(const QDateTime& value, bool mysql);
// Reads either form back; NULL or unreadable text gives an invalid QDateTime.
QDateTime to_datetime(const QVariant& value);

// Local now, as the date-time defaults take it.
QDateTime now();

// A null QString binds as SQL NULL (Qt 6 would otherwise bind an empty text).
QVariant text_or_null(const QString& value);

// NULL reads as the type's zero value.
inline double to_double(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
inline int to_int(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}
inline QString to_text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace sql_values
