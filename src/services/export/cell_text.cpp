/*
 * Turns a typed value into the text of its cell, by one path for CSV files and another for printed
 * tables. Both give an empty text for null, let the column kind choose the form and take the
 * decimals from decimals_of(). CSV output needs two steps, csv_cell() for the value and then
 * csv_field() for the quoting; with ";" as separator, the decimal comma of "1234,56" needs no
 * quotes.
 */
#include "services/export/cell_text.h"

#include "domain/amount_format.h"

#include <QDateTime>

namespace exporting {

QString extension_of(Format format) {
    switch (format) {
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    case Format::Pdf:
        break;
    }
    return QStringLiteral("pdf");
}

// The stored type decides, not the value: in a Number2 column an int 5 is written as "5", a double
// 5.0 with its two decimals.
bool is_whole_number(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

int decimals_of(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Number3:
        return 3;
    case ColumnKind::Number2:
    case ColumnKind::Money:
        return 2;
    default:
        return 0;
    }
}

QString csv_cell(const QVariant& value, ColumnKind kind) {
    if (value.isNull()) return {};
    switch (kind) {
    case ColumnKind::Text: {
        // A name typed as "=HYPERLINK(...)" or "+1+cmd" would run as a formula when the file
        // is opened in a spreadsheet: such a text is written behind an apostrophe, which the
        // spreadsheet shows as plain text.
        QString text = value.toString();
        static const QString FORMULA_STARTS = QStringLiteral("=+-@\t\r");
        // Only Text columns get the apostrophe, so a negative amount keeps its plain minus. It is
        // added before csv_field() quotes the text and so ends up inside the quotes.
        if (!text.isEmpty() && FORMULA_STARTS.contains(text.front()))
            text.prepend(QLatin1Char('\''));
        return text;
    }
    case ColumnKind::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case ColumnKind::Integer:
        return QString::number(value.toLongLong());
    case ColumnKind::Number2:
    case ColumnKind::Number3:
    case ColumnKind::Money:
        break;
    }
    if (is_whole_number(value)) return QString::number(value.toLongLong());
    // The 'f' format gives neither exponent nor grouping, so the only point is the decimal mark.
    // The zero test below counts characters: "-0.00" has 5 with 3 zeros and loses its sign,
    // "-0.50" has 2 zeros and keeps it.
    QString text = QString::number(value.toDouble(), 'f', decimals_of(kind));
    // A value that rounds to zero is written without the sign ("-0,00" reads oddly).
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString csv_field(const QString& text, QChar separator) {
    bool quote = false;
    for (const QChar c : text)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    if (!quote) return text;
    QString out = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString print_cell(const QVariant& value, ColumnKind kind) {
    if (value.isNull()) return {};
    switch (kind) {
    case ColumnKind::Text: {
        // A printed row is one line high.
        QString text = value.toString();
        // The pair goes first, so that a CRLF becomes one space instead of two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    case ColumnKind::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case ColumnKind::Integer:
        return QString::number(value.toLongLong());
    case ColumnKind::Money:
        // A Money value of an integer type prints as bare digits, without grouping or "TL"; only
        // the others reach format_tl().
        if (is_whole_number(value)) return QString::number(value.toLongLong());
        return format_tl(value.toDouble());
    case ColumnKind::Number2:
    case ColumnKind::Number3:
        break;
    }
    if (is_whole_number(value)) return QString::number(value.toLongLong());
    return format_grouped(value.toDouble(), decimals_of(kind));
}

} // namespace exporting
