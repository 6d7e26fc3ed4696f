#pragma once

#include <QDateTime>
#include <QString>

inline constexpr const char RATE_SIDE_SELL[] = "sell";
inline constexpr const char RATE_SIDE_BUY[] = "buy";

// How the customer settled a checkout. "ACCOUNT" ("Cari") puts the total on the customer's
// running account in the checkout's own transaction.
inline constexpr const char PAYMENT_CASH[] = "CASH";
inline constexpr const char PAYMENT_CARD[] = "CARD";
inline constexpr const char PAYMENT_ACCOUNT[] = "ACCOUNT";

// One row of `sale_snapshots`: who checked a sale out, how it was paid, for whom, and when its
// rates were received. The
// receipt is printed from this row and its lines and rates, never from `products`, so a
// reprint shows what was sold even after a product is renamed or deleted.
struct CheckoutSnapshot {
    qint64 id = 0;
    int shop_id = 1;
    qint64 sale_id = 0;
    QString shop_name;
    QString cashier;                    // the user name of the login
    QString cashier_name;               // the account's full name; empty: print `cashier`
    QString rate_side = RATE_SIDE_SELL; // "sell" for a sale, "buy" for a buy-back
    QDateTime rates_received_at;        // invalid: the counter had no rates yet
    QDateTime created_at;               // invalid: "now" at insert
    // Added later: a snapshot stored before them reads as a cash sale with nobody named, which
    // is what every checkout was then.
    QString payment_method = PAYMENT_CASH;
    qint64 customer_id = 0; // 0: no customer named
    QString customer_name;  // as it was at the checkout
    // A buy-back's seller. The identity number is personal data: the receipt prints it masked
    // and nothing writes it to the console.
    QString seller_name;
    QString seller_tckn;
};
