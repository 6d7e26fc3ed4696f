#pragma once

#include "database/queries.h"

namespace queries {

// What a checkout stores, as 64 hexadecimal digits: every line's product, quantity and unit
// price in cart order, and the total. Kept with the checkout's key, so that a sale found
// under the key is reported as the cart's own only when it holds this very cart.
QString checkout_digest(const QVector<CheckoutLine>& lines, double total_amount_tl);

} // namespace queries
