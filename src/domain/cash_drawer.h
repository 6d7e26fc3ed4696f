#pragma once

#include <QString>

// Why a receipt is being printed.
enum class ReceiptOccasion {
    Checkout, // right after the counter stored the transaction
    Reprint,  // a receipt button pressed later, on the counter or the reports page
    Test,     // the settings' test page
};

// Whether the cash drawer opens with this receipt. Only the receipt printed right after a
// checkout opens it, only when the workstation enables the drawer, since a reprint or a test
// moves no money, and only for a checkout settled in cash ("CASH", or the empty method of a
// snapshot that named none): a card payment or one on the customer's account leaves the cash
// where it is. A cash buy-back ("PURCHASE") opens the drawer as a sale does: the shop pays the
// customer out of it.
bool opens_drawer(const QString& transaction_type, const QString& payment_method,
                  ReceiptOccasion occasion, bool drawer_enabled);
