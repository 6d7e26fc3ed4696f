#pragma once

#include "models/report_records.h"
#include "services/export/export_table.h"

#include <QVector>
#include <functional>

// The tables of a reports tab as the exports write them: the detail lines, the coin summary and
// the cards' figures of the sales and purchase tabs; the stock cards' figures and coin counts
// of the stock tab. Cells are values, taken from the same records and rules as the page.
namespace report_export {

// One table and a way to make each of its rows, so a large table is turned into cells one
// chunk at a time.
struct TableSource {
    exporting::Table table;
    qint64 rows = 0;
    std::function<exporting::Row(qint64 row)> row_at;
};

// `lines` must outlive the sources (they read it by reference).
QVector<TableSource> lines_tables(ReportType type, const QVector<ReportLine>& lines);
QVector<TableSource> stock_tables(const StockReport& report);

// "Satış Raporu", "Alış Raporu", "Stok Raporu".
QString report_title(ReportType type);

} // namespace report_export
