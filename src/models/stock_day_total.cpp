/*
 * Maps StockDayTotal to `stock_day_totals` and sets the unique key that keeps one row per shop,
 * day, coin and slot.
 */
#include "models/stock_day_total.h"

namespace rows {

using enum SqlType;

template <> const Table<StockDayTotal>& table_of<StockDayTotal>() {
    // Every column of the key is NOT NULL because a unique index treats NULLs as different and
    // would let duplicates in. An empty string does count as a value: the row (1, "", "", 0) can
    // exist once. As the key starts with shop_id, that column needs no index of its own.
    static const Table<StockDayTotal> t = {
        "stock_day_totals",
        {
            {.name = "id", .type = Id, .member = &StockDayTotal::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &StockDayTotal::shop_id,
             .not_null = true},
            {.name = "day",
             .type = Text,
             .member = &StockDayTotal::day,
             .max_length = 10,
             .not_null = true},
            {.name = "coin",
             .type = Text,
             .member = &StockDayTotal::coin,
             .max_length = 200,
             .not_null = true},
            {.name = "slot", .type = Integer, .member = &StockDayTotal::slot, .not_null = true},
            {.name = "pieces", .type = Integer, .member = &StockDayTotal::pieces, .not_null = true},
            {.name = "grams", .type = Real, .member = &StockDayTotal::grams, .not_null = true},
            {.name = "has_grams",
             .type = Real,
             .member = &StockDayTotal::has_grams,
             .not_null = true},
        },
        // A few rows per shop, day and group: every change adds itself to one of them.
        {{"ux_stock_day_totals_shop_day_coin", "shop_id, day, coin, slot", true}}};
    return t;
}

} // namespace rows
