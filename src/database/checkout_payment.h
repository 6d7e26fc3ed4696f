#pragma once

// The customer side of a checkout: the customer it names, and on account ("Cari") its total on
// the customer's running account.

#include "database/db_connection.h"
#include "models/checkout_snapshot.h"
#include "models/sale.h"

namespace queries {

// Inside the checkout's own transaction, after the sale is inserted: checks that a named
// customer is one of the shop's, and for a checkout on account records the sale's total in TL
// as the customer's debt (a buy-back on account: as owed to the customer, a payment), with
// the balance change and the audit row. Throws DatabaseError (the checkout then stores
// nothing) for an account checkout without a customer, a customer that is gone or another
// shop's, and a payment method it does not know.
void settle_checkout_payment(Session& s, const Sale& sale, const CheckoutSnapshot& head);

// Inside a return's transaction: when the returned checkout was on account, its customer gets
// the returned amount back (a returned sale as a payment, a returned buy-back as a debt), so
// the account owes what was kept. Throws DatabaseError when that customer is gone.
void reverse_account_payment(Session& s, const Sale& ret, const CheckoutSnapshot& head);

// The account entry's description: "Satış (Fiş No 12)" or "Alış / Bozma (Fiş No 12)".
QString account_entry_description(const Sale& sale);

} // namespace queries
