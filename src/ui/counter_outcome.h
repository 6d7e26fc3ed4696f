#pragma once

#include "database/database_error.h"
#include "database/queries.h"
#include "database/write_once.h"
#include "models/product.h"
#include "ui/counter_job.h"

#include <optional>

// What a CounterWorker learned, for the counter page to apply on the UI thread.
struct CounterOutcome {
    quint64 request = 0; // the page's request number the job was started with
    CounterJob job;
    // Set when the work failed; the database is then as before the job (or, for a checkout
    // with outcome_unknown(), perhaps stored).
    std::optional<DatabaseError> error;
    bool mismatch = false;            // the error is a CheckoutMismatch: the key holds another cart
    std::optional<Product> product;   // Lookup (none: no such code), Coin
    queries::CheckoutResult checkout; // Checkout
    std::optional<OnceResult> found;  // FindCheckout
};
