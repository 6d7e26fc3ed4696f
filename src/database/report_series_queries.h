#pragma once

// The day-by-day reads of the report charts, each one grouped pass per table however many
// days it covers. Days are the local dates the rows are stamped with; a read covers `first`
// to `last`, both included, and gives empty lists when `last` is before `first`.

#include "database/db_connection.h"
#include "models/report_series.h"

#include <QDate>

namespace report_series_queries {

// The active shop's sale and buy-back line totals (price × quantity) per day, less the lines
// of the returns stamped on that day.
MoneyByDay money_by_day(Session& s, const QDate& first, const QDate& last);

// The worked pieces (a category, not a coin) held at the end of each day: today's holdings
// less the changes after that day, as the stock report counts them (the stock journal, and
// the sales and buy-backs from before the journal began). Fine gold takes each product's
// present purity; a product deleted since is counted at the default purity.
StockByDay stock_by_day(Session& s, const QDate& first, const QDate& last);

} // namespace report_series_queries
