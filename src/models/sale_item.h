#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One row of `sale_items`: a cart line of a sale.
struct SaleItem {
    qint64 id = 0;
    int shop_id = 1; // left at 1 by the checkout: the shop stamp fills in the active shop
    qint64 sale_id = 0;
    qint64 product_id = 0;
    double snapshot_price_per_unit = 0.0;
    double profit_per_unit = 0.0; // a NULL in the database reads as 0.0
    int quantity = 1;
    // Copies of the sale's type and date, so that a report picks a period's lines from the
    // items' own index without a lookup into the sales for each line. Every writer of items
    // copies them from the sale it writes them for.
    QString transaction_type;
    QDateTime date;
};
