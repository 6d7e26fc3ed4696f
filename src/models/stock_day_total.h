#pragma once

#include "models/row_mapping.h"

#include <QString>

// One row of `stock_day_totals`: what the stock changes of one shop's day added up to, for one
// coin name or for all worked pieces together. Kept in the transaction of every change, so
// that the stock report sums days instead of sale items.
struct StockDayTotal {
    qint64 id = 0;
    int shop_id = 1;
    // "yyyy-MM-dd" of the change's local time. The row of day "" and coin "" is no day: its
    // `pieces` is the last sale whose items (sold before the stock journal began) the shop's
    // totals include.
    QString day;
    QString coin; // the coin's product name; "" for the worked pieces
    // Several rows may hold parts of one day's group, each change adding itself to one of
    // them chosen at random: counters on different cluster nodes then rarely write the same
    // row, where one row per day would make every two concurrent checkouts of a shop conflict.
    // The readers add the parts up; the mark row is always part 0.
    int slot = 0;
    int pieces = 0;         // signed: what the changes added to the stock
    double grams = 0.0;     // raw grams of the worked pieces
    double has_grams = 0.0; // fine gold of the worked pieces: grams times purity
};

namespace rows {
template <> const Table<StockDayTotal>& table_of<StockDayTotal>();
}
