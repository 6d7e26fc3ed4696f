#pragma once

// The sales and purchase reports read a page at a time: the lines a table shows and the sums
// its cards show, both from the items' own copies of their sale's type and date and the index
// over them, so a report costs what its period holds and not the shop's whole history. The
// full read, report_queries::report_lines, gives the same lines in the same order.

#include "database/db_connection.h"
#include "models/report_records.h"
#include "models/sale.h"

#include <QDateTime>

namespace report_queries {

// Lines shown at once, and read with each further page.
constexpr int REPORT_PAGE_LINES = 200;

// Up to `limit` lines of the active shop's transactions of `mode` (their returns with
// `returns`) from `first` to `last` (its whole second included), newest first, starting after
// `after` (from the start when none). Lines whose product is gone or another shop's are left
// out, as in report_lines; a page is never empty while lines are left.
ReportPage report_page(Session& s, TransactionMode mode, const QDateTime& first,
                       const QDateTime& last, bool returns = false,
                       const std::optional<ReportPageKey>& after = std::nullopt,
                       int limit = REPORT_PAGE_LINES);

// The sums over every line report_page would give for the same period.
ReportTotals report_totals(Session& s, TransactionMode mode, const QDateTime& first,
                           const QDateTime& last, bool returns = false);

} // namespace report_queries
