#pragma once

#include <QString>

// Why a receipt is being printed.
enum class ReceiptOccasion {
    Checkout, // right after the counter stored the transaction
    Reprint,  // a receipt button pressed later, on the counter or the reports page
    Test,     // the settings' test page
};

// Whether the cash drawer opens with this receipt. Only the receipt printed right after a
// checkout opens it, and only when the workstation enables the drawer, since a reprint or a
// test moves no money. Every counter transaction is settled in cash today (the program keeps
// no payment method yet); a stored payment method joins here, so that a card sale stays
// closed. A buy-back ("PURCHASE") opens the drawer as a sale does: the shop pays the customer
// out of it.
bool opens_drawer(const QString& transaction_type, ReceiptOccasion occasion, bool drawer_enabled);
