#pragma once

#include "models/line_pricing.h"
#include "models/product.h"
#include "models/rates_record.h"
#include "models/sale.h"

#include <QString>
#include <optional>

// The profit a sale line stores at checkout, one piece's worth. The reports add it up; it is
// worked out once, from what the counter knew when the money moved, and never again.
namespace line_profit {

struct LineCost {
    TransactionMode mode = TransactionMode::Sale;
    double unit_price = 0.0; // the price of one piece as the line stores it
    bool coin = false;       // a "Sarrafiye" line: its own rate is its cost
    // One piece's gold as the line's cells held it (its receipt shows the same figures).
    double weight_gr = 0.0;
    double purity = 0.0;
    std::optional<double> cost_price; // what the piece cost the shop, when it was entered
    double has_buy = 0.0;             // "HAS" buy of the rates at checkout; 0: none
    double coin_buy = 0.0;            // the coin's own buy rate at checkout; 0: none
};

// What the shop would pay for the line's piece at checkout: its entered cost; for a coin its
// own buy rate; otherwise its fine gold (weight x purity, labour left out) at the HAS buy
// rate. Nothing when the rate needed is missing.
std::optional<double> cost_of(const LineCost& line);

// The unit price less that cost. A buy-back earns nothing at its counter (the shop pays, and
// what the gold brings is counted when it is sold again): 0. A cost that cannot be known
// stores 0 rather than the whole price.
double per_unit(const LineCost& line);

// The cost record of a counter line priced as `pricing` says, at `unit_price` a piece: the
// weight and purity it was priced by (by gram), otherwise its cells as the receipt shows them;
// the rates are those the counter held at checkout.
LineCost of_line(TransactionMode mode, const Product& product, const LinePricing& pricing,
                 double weight_cell, double purity_cell, double unit_price,
                 const RatesRecord& rates);

} // namespace line_profit
