#pragma once

// The database fixture is shared by every test executable.
#include "database/queries.h"
#include "support/database_fixture.h"

// A sample product of shop 1, stored and sold once, so that a sale line refers to its row.
inline Product stored_sold_product(Session& s, const QString& barcode) {
    Product sold = sample_product(barcode);
    queries::insert_product(s, sold);
    queries::record_checkout(s, TransactionMode::Sale, 1, 100.0,
                             {{sold.id, sold.barcode, sold.name, 1, 100.0}});
    return sold;
}
