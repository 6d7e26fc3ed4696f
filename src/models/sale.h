#pragma once

#include <QDateTime>
#include <QString>

inline constexpr const char TRANSACTION_SALE[] = "SALE";
inline constexpr const char TRANSACTION_PURCHASE[] = "PURCHASE";

// One row of `sales`: a completed counter transaction.
struct Sale {
    qint64 id = 0;
    int shop_id = 1;
    QString transaction_type = QStringLiteral("SALE");
    QDateTime date; // invalid: "now" at insert
    double total_amount_tl = 0.0;
};
