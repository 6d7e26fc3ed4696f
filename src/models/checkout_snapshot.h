#pragma once

#include <QDateTime>
#include <QString>

inline constexpr const char RATE_SIDE_SELL[] = "sell";
inline constexpr const char RATE_SIDE_BUY[] = "buy";

// One row of `sale_snapshots`: who checked a sale out and when its rates were received. The
// receipt is printed from this row and its lines and rates, never from `products`, so a
// reprint shows what was sold even after a product is renamed or deleted.
struct CheckoutSnapshot {
    qint64 id = 0;
    int shop_id = 1;
    qint64 sale_id = 0;
    QString shop_name;
    QString cashier;                    // the user name of the login
    QString rate_side = RATE_SIDE_SELL; // "sell" for a sale, "buy" for a buy-back
    QDateTime rates_received_at;        // invalid: the counter had no rates yet
    QDateTime created_at;               // invalid: "now" at insert
};
