#pragma once

#include "models/checkout_snapshot.h"
#include "models/line_pricing.h"

#include <QString>

// One row of `sale_snapshot_lines`: a cart line as it was priced at the checkout, with the
// name and code it had then.
struct SnapshotLine {
    qint64 id = 0;
    int shop_id = 1;
    qint64 sale_id = 0;
    int line_no = 0;       // cart order, from 1
    qint64 product_id = 0; // for reference only: the product may be gone
    QString barcode;
    QString name;
    int quantity = 0;
    QString priced_by = priced_by_text(PricedBy::Gram); // the cart line's LinePricing::by
    double weight_gr = 0.0;
    double purity = 0.0;
    double labor_milyem = 0.0;
    QString rate_key;        // "HAS" for a piece, the coin's key for a coin
    double rate_value = 0.0; // 0: the total was typed or given, not priced from a rate
    QString rate_side = RATE_SIDE_SELL;
    double line_total = 0.0;
};
