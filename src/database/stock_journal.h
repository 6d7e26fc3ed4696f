#pragma once

// The stock journal: one row per change of a product's stock, written by the write that makes
// the change, in its transaction, and the reads of it. Rows are never changed or deleted.

#include "database/db_connection.h"
#include "models/product.h"
#include "models/report_records.h"
#include "models/stock_journal_entry.h"

#include <QDateTime>
#include <QMap>
#include <QVector>
#include <optional>

namespace stock_journal {

// The row of a change of `product`'s stock to `resulting_quantity`, for the product's shop.
StockJournalEntry entry_of(const Product& product, int quantity_change, int resulting_quantity,
                           const char* cause, qint64 source_id = 0);

// Writes one change in the session's open transaction (or on its own when none is open),
// naming the session's user.
void record_stock_change(Session& s, const Product& product, int quantity_change,
                         int resulting_quantity, const char* cause, qint64 source_id = 0);

// The same for many rows in one statement per chunk; an empty list writes nothing.
void record_stock_changes(Session& s, QVector<StockJournalEntry>& entries);

// Journals the change of each product of `before` (its id and the stock read under the
// caller's lock before the change) in one statement per chunk: the count now, read by the
// statement itself after the caller's update and under the same lock, less the count before.
// Names the session's user, `cause` and `source_id`.
void record_changes_from_stock(Session& s, const QMap<qint64, int>& before, const char* cause,
                               qint64 source_id);

// Gives every product that has no journal row yet an opening row with its stock as it is now
// (change 0), all of one moment. Its source_id is the last sale id at that moment: the sales
// up to it are in the stock the journal starts from. Returns the rows added; a second call
// adds none.
int add_opening_rows(Session& s);

// The journal of the session's shop, oldest first.
QVector<StockJournalEntry> entries_of_shop(Session& s);
QVector<StockJournalEntry> entries_of_product(Session& s, qint64 product_id);

// The last sale the journal does not cover: the shop's sales up to and including this id moved
// stock without journal rows. nullopt: none is covered (a shop without journal rows, or with
// only entries and corrections, has all its sales outside it).
std::optional<qint64> last_sale_before_journal(Session& s);

// The journal's changes after `t` (strictly later), as the report counts them: the grams of
// worked pieces (a category, not a coin) and the coins by product name.
void add_changes_after(Session& s, const QDateTime& t, StockMovements& into);

// The same for the changes after `t` and before `until` (strictly earlier); an invalid `until`
// has no end. Fine gold of rows older than that column is their product's present purity.
void add_changes_between(Session& s, const QDateTime& t, const QDateTime& until,
                         StockMovements& into);

} // namespace stock_journal
