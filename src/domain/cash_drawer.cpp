#include "domain/cash_drawer.h"

#include "models/checkout_snapshot.h"
#include "models/sale.h"

bool opens_drawer(const QString& transaction_type, const QString& payment_method,
                  ReceiptOccasion occasion, bool drawer_enabled) {
    if (!drawer_enabled || occasion != ReceiptOccasion::Checkout) return false;
    if (!payment_method.isEmpty() && payment_method != QLatin1String(PAYMENT_CASH)) return false;
    // Both kinds of counter transaction move cash through the drawer.
    return transaction_mode_from_text(transaction_type).has_value();
}
