#pragma once

// The per-day totals of the stock changes (table stock_day_totals): per shop, day and coin
// name (or all worked pieces together), the signed pieces, raw grams and fine-gold grams the
// changes added to the stock. The stock journal adds every change it records to them in the
// change's transaction, so the stock report sums a few hundred days instead of every sale item
// since an instant.

#include "database/db_connection.h"
#include "models/stock_day_total.h"
#include "models/stock_journal_entry.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>
#include <optional>

namespace stock_day_totals {

// The day key of a local time: "yyyy-MM-dd".
QString day_key(const QDate& day);

// Adds journal rows (as written, with created_at set) to their days' totals. Rows of products
// without a category count nowhere in the report and are left out.
void add_entries(Session& s, const QVector<StockJournalEntry>& entries);

// Adds to the totals of `day` the changes of the products in `before` (id and the count
// before the change), read as they stand now, after the caller's update and under its lock.
void add_changes_of_products(Session& s, const QDate& day, const QMap<qint64, int>& before);

// Fills the totals from every journal row there is, of every shop. Run once, when the table
// has just been made on a database that may already hold a journal.
void add_whole_journal(Session& s);

// Adds the items of the session's shop's sales that moved stock before the journal began, once:
// the mark row remembers the last sale added. Does nothing while the journal has not begun for
// the shop, or when a coin item without a quantity makes the count unknown (the report then
// reads those items one by one and says so).
void add_sales_before_journal(Session& s);

// Makes the totals again from the journal and the session's shop's items (other shops' items
// at their next start), for rows changed outside the program: a repair, or history written
// by hand. Needs DELETE on the table, which a shop account does not have.
void rebuild(Session& s);

// The last sale whose items the session's shop's totals hold; nullopt when none were added.
std::optional<qint64> sales_covered(Session& s);

// "COALESCE(alias.column, 0)" for a column of products, "0" when an older program's table
// lacks it.
QString product_column(Session& s, const QString& alias, const char* column);

// The session's shop's totals of the days after `day` (strictly), oldest first.
QVector<StockDayTotal> totals_after(Session& s, const QDate& day);

} // namespace stock_day_totals
