#pragma once

#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "models/sale.h"

#include <QString>
#include <QVector>

// One piece of the counter's database work, with everything it needs, handed to a
// CounterWorker when it is made.
struct CounterJob {
    enum class Kind {
        Lookup,       // barcode -> product
        Coin,         // find or create the coin's product
        Checkout,     // store the cart under its key
        FindCheckout, // after an unknown outcome: is the cart's key stored?
    };

    Kind kind = Kind::Lookup;
    int shop_id = 1;
    QString user_login; // who works at the counter, for the journal and the audit trail
    QString user_role;
    QString barcode;   // Lookup
    int quantity = 1;  // Lookup, Coin: the keypad's quantity at the press, for the cart line
    QString coin_name; // Coin
    QString key;       // Coin (one per press), Checkout and FindCheckout (the cart's)
    TransactionMode mode = TransactionMode::Sale;
    double total = 0.0;
    QVector<queries::CheckoutLine> lines;
    queries::PriceSnapshot snapshot;
    bool may_be_stored = false; // the cart's last press with `key` ended unknown
};
