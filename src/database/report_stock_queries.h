#pragma once

// The reads of the stock report. Products, sales and items go through the scoped select, so
// every table of a join keeps to the active shop.

#include "database/db_connection.h"
#include "models/report_records.h"

#include <QDateTime>
#include <QVector>

namespace report_queries {

// The shop's stock now: grams and fine gold of worked pieces (category neither "Sarrafiye" nor
// empty, an empty weight, purity or count as 0) and the coin counts by product name. Throws
// DatabaseError for a coin without a stock count.
StockHoldings stock_holdings(Session& s);

// What changed the stock after each instant (strictly later): the stock journal's changes, and
// the sales and buy-backs from before the journal began. Whole days come from the per-day
// totals when they hold the shop's history, the rest of the instant's own day from the rows.
// Throws DatabaseError for a coin item without a quantity after one of the instants, of which
// no count can be made.
QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants);

// The same read from the sale items and the journal alone, row by row: what the per-day totals
// must agree with, and what the report falls back to when they do not hold the shop's history.
QVector<StockMovements> movements_after_by_rows(Session& s, const QVector<QDateTime>& instants);

} // namespace report_queries
