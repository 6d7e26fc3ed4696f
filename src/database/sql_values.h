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

// `expression` as the SELECT list should carry it for to_datetime() or to_double(): as text on
// MySQL, whose Qt driver makes a local QDateTime of every DATETIME (asking the C library about
// the zone file each time) and reads every DOUBLE through QString::toDouble; for a long result
// those conversions cost more than the query. The text is read back to the same value: MariaDB
// writes a double in its shortest form that reads back exactly.
QString as_text(const QString& expression, bool mysql);

// Local now, as the date-time defaults take it.
QDateTime now();

// A null QString binds as SQL NULL (Qt 6 would otherwise bind an empty text).
QVariant text_or_null(const QString& value);

// NULL reads as the type's zero value. A number in text, as as_text() carries it, is read
// without QString::toDouble, which takes about a microsecond.
double to_double(const QVariant& v);
inline int to_int(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}
inline QString to_text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace sql_values
