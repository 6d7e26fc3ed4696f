#pragma once

// Typed operations on `customers` and `customer_transactions`. These tables are never
// stamped or filtered by the shop scope: their writers set shop_id, their readers filter.

#include "database/db_connection.h"
#include "models/customer.h"
#include "models/customer_transaction.h"

#include <QVector>
#include <optional>

namespace queries {

// The native code of the error thrown when an entry's key holds another entry.
inline constexpr char ENTRY_KEY_MISMATCH[] = "entry-key-mismatch";

// Inserts with the customer's own shop_id, together with its search key; created_at
// defaults to now. Commits, or joins the caller's open transaction.
qint64 insert_customer(Session& s, Customer& customer);
std::optional<Customer> find_customer_by_id(Session& s, qint64 id);
// Stores a new name and phone (and the name's search key) in one transaction.
void update_customer(Session& s, qint64 id, const QString& full_name, const QString& phone);
// The customers of the shop, by name. A non-empty search keeps those whose name contains it,
// compared in the folded form (case, dotted and dotless i and accents forgiven); "%", "_"
// and "\" match themselves. Names that any other writer stored or changed are found at once.
// A search of digits and phone separators only also keeps those whose phone holds its
// digits, whatever separators either is written with ("0532" and "5321234567" both find
// "0532 123 45 67").
// Only id, full_name, current_balance and phone are read.
QVector<Customer> customer_list(Session& s, int shop_id, const QString& search = {});
// Deletes the customer's transactions and then the customer, in one transaction.
void delete_customer(Session& s, qint64 id);

// Inserts with the transaction's own shop_id; date defaults to now, currency to "TL".
qint64 insert_customer_transaction(Session& s, CustomerTransaction& transaction);
// The customer's transactions, newest first.
QVector<CustomerTransaction> transactions_of_customer(Session& s, qint64 customer_id);
// Records a debt or payment: the row and, in "TL", the change of current_balance (relative,
// so that two desks recording at once lose nothing), in one transaction. Returns false and
// stores nothing when the customer no longer exists.
bool record_customer_transaction(Session& s, CustomerTransaction& transaction);
// The same under the exactly-once rule (write_once.h), with a key made for this entry: a
// lost commit answer is resolved by the key, never by entering the debt or payment again.
// `may_be_stored`: the last call with this key ended with outcome_unknown() (see OnceOptions).
// A key found holding another entry throws ENTRY_KEY_MISMATCH, a definite error: that entry is
// stored, this one is not and needs a key of its own.
bool record_customer_transaction_once(Session& s, const QString& key,
                                      CustomerTransaction& transaction, bool may_be_stored = false);
// Adds delta to current_balance in one statement (a NULL balance counts as 0), inside the
// caller's transaction when one is open. Throws DatabaseError when the customer is gone.
void adjust_customer_balance(Session& s, qint64 customer_id, double delta);

} // namespace queries
