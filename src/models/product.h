#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One row of `products`. Field defaults are the program-side column defaults; the created
// tables carry no DEFAULT clauses. A NULL read from an older database comes back as the
// type's zero value (or a null QString).
struct Product {
    qint64 id = 0; // 0 until stored
    int shop_id = 1;
    QString barcode;
    QString name;
    QString category; // null QString stores NULL
    double weight_gr = 0.0;
    double base_purity = 0.916;
    double labor_milyem = 0.0;
    int stock_quantity = 1;
    QString image_path;
    QDateTime created_at; // invalid: "now" at insert
    // What the piece cost the shop, entered with it; none: its profit is counted against its
    // fine gold at the buy rate.
    std::optional<double> cost_price;
};
