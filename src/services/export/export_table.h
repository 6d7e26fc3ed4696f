#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// A table as the export writers take it: a title, typed columns, and rows fed in chunks. The
// kind decides how a cell is written: a spreadsheet keeps numbers and dates as such, the CSV
// and PDF texts follow from it.
namespace exporting {

enum class ColumnKind {
    Text,
    Number2, // two decimals (grams, percentages)
    Number3, // three decimals (purity)
    Integer,
    DateTime,
    Money, // two decimals, grouped in a spreadsheet
};

struct Column {
    QString title;
    ColumnKind kind = ColumnKind::Text;
};

// One cell per column: QString for text, double for numbers and money, qint64 for integers,
// QDateTime for dates. A null QVariant is an empty cell. A whole number (qint64 or int) in a
// number or money column is written as a whole number, so that a set of cards can hold counts
// beside amounts.
using Row = QVector<QVariant>;

struct Table {
    QString title;
    QVector<Column> columns;
};

enum class Format { Csv, Xlsx, Pdf };

// "csv", "xlsx", "pdf": the file name's extension.
QString extension_of(Format format);

} // namespace exporting
