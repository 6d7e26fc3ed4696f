#pragma once

#include <QDateTime>
#include <QString>

inline constexpr const char CUSTOMER_DEBT[] = "DEBT";
inline constexpr const char CUSTOMER_PAYMENT[] = "PAYMENT";

// One row of `customer_transactions`: a debt or a payment in one unit ("TL" or a rate key).
struct CustomerTransaction {
    qint64 id = 0;
    int shop_id = 1;
    qint64 customer_id = 0;
    QString transaction_type; // "DEBT" or "PAYMENT"
    double amount = 0.0;
    QString currency = QStringLiteral("TL"); // a NULL reads as "TL"
    QString description;
    QDateTime date;
};
