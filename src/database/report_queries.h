#pragma once

// The reads of the report worker. Every read keeps to one shop: the sale's shop is the
// worker's, and the primary table's is the active shop, as for every other read.

#include "database/db_connection.h"
#include "models/report_records.h"

#include <QDateTime>
#include <QVector>

namespace report_queries {

// The items of the shop's transactions of one type ("SALE" or "PURCHASE") from `first` to
// `last`, both included, newest first. `last` includes its whole second, so a sale stamped
// 23:59:59.4 (the SQLite file keeps fractions) is still in the day it belongs to.
QVector<ReportLine> report_lines(Session& s, const QString& transaction_type,
                                 const QDateTime& first, const QDateTime& last, int shop_id);

// The shop's stock now: grams of worked pieces (category neither "Sarrafiye" nor empty, an
// empty weight or count as 0) and the coin counts by product name.
StockHoldings stock_holdings(Session& s, int shop_id);

// What was sold and bought back after each instant (strictly later), in one pass over the
// items after the earliest one. Throws DatabaseError for a coin item without a quantity, which
// no count can be made of.
QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants,
                                        int shop_id);

} // namespace report_queries
