#pragma once

#include "services/export/export_table.h"

#include <QString>
#include <QVariant>

// The texts of cells in a CSV file as Turkish spreadsheet programs read it: the decimal mark
// is a comma and there is no grouping ("1234,56", "-0,50"), since a grouping dot would be read
// as a decimal point by the same programs; dates are "dd.MM.yyyy HH:mm:ss".
namespace exporting {

QString csv_cell(const QVariant& value, ColumnKind kind);
// The field quoted per RFC 4180 when it holds the separator, a quote or a line break.
QString csv_field(const QString& text, QChar separator = QLatin1Char(';'));

// The texts of a printed table: amounts as on screen ("2,950.45 TL"), numbers grouped
// ("1,234.56"), dates "dd.MM.yyyy HH:mm".
QString print_cell(const QVariant& value, ColumnKind kind);

bool is_whole_number(const QVariant& value);
int decimals_of(ColumnKind kind);

} // namespace exporting
