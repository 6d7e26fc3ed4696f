#pragma once

#include <QDateTime>
#include <QString>

// One row of `operation_keys`: the key a write was stored under, so that a write whose
// commit answer was lost can be told apart from one that never happened.
struct OperationKey {
    qint64 id = 0;
    int shop_id = 1;
    QString op_key;       // 32 hex digits, random; unique
    QString operation;    // what was stored: "checkout", "coin_product", "manual_product", ...
    qint64 row_id = 0;    // the stored row (the sale, the product, ...)
    QString note;         // what the writer needs to report the write again
    QString digest;       // what was stored, when the writer can tell (a checkout's cart)
    QDateTime created_at; // invalid: "now" at insert
};
