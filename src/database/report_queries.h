#pragma once

// The reads of the report worker. They go through the scoped select, so every table of a
// join keeps to the active shop.

#include "database/db_connection.h"
#include "models/report_records.h"
#include "models/sale.h"

#include <QDateTime>
#include <QVector>

namespace report_queries {

// The items of the active shop's transactions of one mode (stored as "SALE" or "PURCHASE") from
// `first` to `last`, both included, newest first (then the later sale, the later item). `last`
// includes its whole second, so a sale stamped 23:59:59.4 (the SQLite file keeps fractions) is
// still in the day it belongs to. With `returns`, the lines of the returns of that mode's
// transactions instead (is_return set).
QVector<ReportLine> report_lines(Session& s, TransactionMode mode, const QDateTime& first,
                                 const QDateTime& last, bool returns = false);

// The shop's stock now: grams of worked pieces (category neither "Sarrafiye" nor empty, an
// empty weight or count as 0) and the coin counts by product name. Throws DatabaseError for a
// coin without a stock count.
StockHoldings stock_holdings(Session& s);

// What changed the stock after each instant (strictly later): the stock journal's changes, and
// the sales and buy-backs from before the journal began. Throws DatabaseError for a coin item
// without a quantity after one of the instants, of which no count can be made.
QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants);

} // namespace report_queries
