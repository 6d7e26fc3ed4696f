#pragma once

#include <QDateTime>
#include <QString>

// One row of `customers`. shop_id is set by the writer; the shop stamp does not touch it.
struct Customer {
    qint64 id = 0;
    int shop_id = 1;
    QString full_name;
    QString phone;
    double current_balance = 0.0; // lira only; positive: the customer owes the shop
    QString notes;
    QDateTime created_at;
};
