#pragma once

// Corrections of a customer's ledger: a wrong line is never changed or deleted; a new line of
// the opposite kind (a payment for a debt, a debt for a payment), of the same amount and unit,
// names it and restores the balance.

#include "database/db_connection.h"
#include "database/write_once.h"

#include <QString>

namespace ledger_reversal {

// Stores the reversing line of ledger line `transaction_id` with the reason in its
// description, in one transaction under a lock on the customer, so that no line is ever
// reversed twice. Returns the new line's id. Throws DatabaseError and stores nothing for an
// empty reason, a line that is not the shop's, one already reversed and one that is itself a
// reversal.
qint64 reverse_customer_transaction(Session& s, qint64 transaction_id, const QString& reason);

// The same under the exactly-once rule (write_once.h), with a key made for this correction.
OnceResult reverse_customer_transaction_once(Session& s, const QString& key, qint64 transaction_id,
                                             const QString& reason, bool may_be_stored = false);

// The line that reverses `transaction_id`, or 0 when none does.
qint64 reversed_by(Session& s, qint64 transaction_id);

} // namespace ledger_reversal
