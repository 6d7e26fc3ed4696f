#pragma once

#include "database/db_connection.h"
#include "models/product.h"

#include <QString>

namespace queries {

// Stores an unlabelled piece sold or bought at the counter as a product of the active shop:
// a fresh "MAN-" code of five digits, stock 0. Commits its own transaction.
Product create_manual_product(Session& s, const QString& name, const QString& category,
                              double weight, double purity, double labor_milyem);

// The same under the exactly-once rule (write_once.h) with a key made for this piece: a
// lost commit answer is resolved by the key, and the stored piece is returned. Prints
// "Connection lost, retrying add_manual_product..." before a rerun.
Product create_manual_product_once(Session& s, const QString& key, const QString& name,
                                   const QString& category, double weight, double purity,
                                   double labor_milyem);

} // namespace queries
