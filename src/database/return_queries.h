#pragma once

// Returns of stored sales and buy-backs: a transaction of its own in `sales` (type
// "SALE_RETURN" or "PURCHASE_RETURN") with a `sale_returns` row naming the one it returns from
// and the reason, and its own items, receipt and stock journal rows. The returned
// transaction's rows are never changed.

#include "database/db_connection.h"
#include "database/write_once.h"
#include "models/sale.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace return_queries {

struct ReturnLine {
    qint64 product_id = 0;
    int quantity = 0;
};

// What can still be returned of a stored sale or buy-back of the active shop, by product:
// the pieces on its lines less those of the returns made from it. Empty for a sale of another
// shop or one that is itself a return.
QHash<qint64, int> returnable(Session& s, qint64 sale_id);

// Stores the return of `lines` from the sale in one transaction, under a lock on the returned
// sale, so two admins returning the same line cannot together return more than was sold: the
// return row and its items at the prices of the sale, the stock put back (a returned buy-back
// takes it out again) with journal rows of cause "RETURN", and, when the sale has a receipt,
// the return's own. Returns the return's id. Throws DatabaseError and stores nothing for an
// empty reason, a quantity below 1 or above what can still be returned, a product not on the
// sale, and a sale that is not the shop's or is itself a return.
qint64 record_return(Session& s, qint64 sale_id, const QVector<ReturnLine>& lines,
                     const QString& reason);

// The same under the exactly-once rule (write_once.h), with a key made for this return.
OnceResult record_return_once(Session& s, const QString& key, qint64 sale_id,
                              const QVector<ReturnLine>& lines, const QString& reason,
                              bool may_be_stored = false);

} // namespace return_queries
