#pragma once

#include "models/checkout_snapshot.h"
#include "models/sale.h"
#include "models/shop_details.h"
#include "models/snapshot_line.h"
#include "models/snapshot_rate.h"

#include <QVector>

// A stored checkout as its receipt needs it: the `sales` row and its price snapshot, and the
// shop's details of the workstation that prints it (not stored with the sale).
struct StoredReceipt {
    Sale sale;
    CheckoutSnapshot snapshot;
    QVector<SnapshotLine> lines; // in cart order
    QVector<SnapshotRate> rates; // in the order of the rates record
    ShopDetails shop;
};
