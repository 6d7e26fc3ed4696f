#pragma once

#include "models/row_mapping.h"

#include <QDateTime>
#include <QString>

// One row of `stock_journal`: one change of one product's stock, written in the transaction
// that made it. Rows are only ever added. The product's name, category and the grams of the
// change are kept with the row, so the past stays readable after the product is deleted.
struct StockJournalEntry {
    qint64 id = 0;
    int shop_id = 1;
    qint64 product_id = 0; // no foreign key: a deleted product's rows stay
    QString product_name;
    QString category;        // null for a product without one
    int quantity_change = 0; // signed: what the change added to the stock
    int resulting_quantity = 0;
    double grams = 0.0; // quantity_change times the product's weight
    // grams times the product's purity; null (read as 0) on rows older than the column
    double has_grams = 0.0;
    QString user_login;   // null for a change nobody made at a desk (the opening rows)
    QDateTime created_at; // invalid: "now" at insert
    QString cause;        // one of the stock_journal_cause texts below
    qint64 source_id = 0; // the sale or return the change belongs to; 0 when none
};

// The causes a journal row names.
namespace stock_journal_cause {
inline constexpr const char* OPENING = "OPENING"; // the stock found when the journal began
inline constexpr const char* ENTRY = "ENTRY";
inline constexpr const char* CORRECTION = "CORRECTION";
inline constexpr const char* SALE = "SALE";
inline constexpr const char* PURCHASE = "PURCHASE";
inline constexpr const char* RETURN = "RETURN";
inline constexpr const char* DELETE = "DELETE";
// Scrap gold in or out (a buy-back, its return, a refinery entry): no count changes
// (quantity_change 0, the product's count as it stands), no category, and `grams` holds the
// signed has grams of the scrap stock's movement, so the product sums pass the row by.
inline constexpr const char* SCRAP = "SCRAP";
} // namespace stock_journal_cause

namespace rows {
template <> const Table<StockJournalEntry>& table_of<StockJournalEntry>();
}
