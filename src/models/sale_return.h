#pragma once

#include "models/row_mapping.h"

#include <QDateTime>
#include <QString>

// One row of `sale_returns`: a return (a `sales` row of type "SALE_RETURN" or
// "PURCHASE_RETURN") and the stored transaction it returns from, which stays as it was.
struct SaleReturn {
    qint64 id = 0;
    int shop_id = 1;
    qint64 return_sale_id = 0;   // the return's own `sales` row
    qint64 returned_sale_id = 0; // the sale or buy-back it returns from
    QString reason;
    QString user_login;
    QDateTime created_at; // invalid: "now" at insert
};

namespace rows {
template <> const Table<SaleReturn>& table_of<SaleReturn>();
}
