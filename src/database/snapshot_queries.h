#pragma once

// The price snapshot of a checkout, written in the checkout's own transaction, and the
// stored receipt read back from it.

#include "database/db_connection.h"
#include "models/checkout_snapshot.h"
#include "models/rates_record.h"
#include "models/sale.h"
#include "models/snapshot_line.h"
#include "models/stored_receipt.h"

#include <QVector>
#include <optional>

namespace queries {

// What the counter hands the checkout beside its lines: one SnapshotLine per stored line,
// in cart order, and the rates record the cart was priced from.
struct PriceSnapshot {
    CheckoutSnapshot checkout; // sale_id and shop_id are taken from the stored sale
    QVector<SnapshotLine> lines;
    RatesRecord rates;
};

// Writes the snapshot of `sale` (already inserted, so with its id and shop) inside the
// caller's transaction. Does not commit.
void insert_price_snapshot(Session& s, const Sale& sale, PriceSnapshot snapshot);

// The receipt of a sale of the active shop, from the stored rows only; nothing when the
// sale is not the shop's or was stored without a snapshot.
std::optional<StoredReceipt> load_receipt(Session& s, qint64 sale_id);

} // namespace queries
