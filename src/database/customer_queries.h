#pragma once

// Typed operations on `customers` and `customer_transactions`. These tables are never
// stamped or filtered by the shop scope: their writers set shop_id, their readers filter.

#include "database/db_connection.h"
#include "models/customer.h"
#include "models/customer_transaction.h"

#include <QVector>
#include <optional>

namespace queries {

// Inserts with the customer's own shop_id; created_at defaults to now. Does not commit.
qint64 insert_customer(Session& s, Customer& customer);
std::optional<Customer> find_customer_by_id(Session& s, qint64 id);
// Customers of the shop by name; a non-empty search matches name or phone as a substring.
QVector<Customer> customers_of_shop(Session& s, int shop_id, const QString& search = {});
// Deletes the customer's transactions and then the customer, in one transaction.
void delete_customer(Session& s, qint64 id);

// Inserts with the transaction's own shop_id; date defaults to now, currency to "TL".
qint64 insert_customer_transaction(Session& s, CustomerTransaction& transaction);
// The customer's transactions, newest first.
QVector<CustomerTransaction> transactions_of_customer(Session& s, qint64 customer_id);
// Adds delta to current_balance in one statement (a NULL balance counts as 0), inside the
// caller's transaction when one is open. Throws DatabaseError when the customer is gone.
void adjust_customer_balance(Session& s, qint64 customer_id, double delta);

} // namespace queries
