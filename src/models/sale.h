#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The counter's two kinds of transaction. The `sales` column keeps them as "SALE" and
// "PURCHASE"; these two functions are the only place that spells them.
enum class TransactionMode { Sale, Purchase };

inline QString transaction_mode_text(TransactionMode mode) {
    return mode == TransactionMode::Purchase ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
}

inline std::optional<TransactionMode> transaction_mode_from_text(const QString& text) {
    if (text == QLatin1String("SALE")) return TransactionMode::Sale;
    if (text == QLatin1String("PURCHASE")) return TransactionMode::Purchase;
    return std::nullopt;
}

// A return of a stored sale or buy-back is a transaction of its own, stored beside the kinds
// above as "SALE_RETURN" or "PURCHASE_RETURN"; `sale_returns` names the one it returns from.
inline QString return_type_text(TransactionMode returned) {
    return returned == TransactionMode::Purchase ? QStringLiteral("PURCHASE_RETURN")
                                                 : QStringLiteral("SALE_RETURN");
}

// The kind of transaction a stored return type returns from, if the text is one.
inline std::optional<TransactionMode> returned_mode_from_text(const QString& text) {
    if (text == QLatin1String("SALE_RETURN")) return TransactionMode::Sale;
    if (text == QLatin1String("PURCHASE_RETURN")) return TransactionMode::Purchase;
    return std::nullopt;
}

// One row of `sales`: a completed counter transaction.
struct Sale {
    qint64 id = 0;
    int shop_id = 1;
    QString transaction_type = transaction_mode_text(TransactionMode::Sale);
    QDateTime date; // invalid: "now" at insert
    double total_amount_tl = 0.0;
};
