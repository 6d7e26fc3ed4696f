#include "domain/cash_drawer.h"

#include "models/sale.h"

bool opens_drawer(const QString& transaction_type, ReceiptOccasion occasion, bool drawer_enabled) {
    if (!drawer_enabled || occasion != ReceiptOccasion::Checkout) return false;
    // Both kinds of counter transaction move cash through the drawer.
    return transaction_mode_from_text(transaction_type).has_value();
}
