/*
 * Checks the payment method and customer of a checkout and turns an account payment into one entry
 * on the customer's account; a return books the opposite entry. Both paths end in
 * record_customer_transaction, with the direction carried by the entry's type and the amount
 * passed on as it stands. Neither opens a transaction or undoes anything: a refusal is a throw,
 * which must leave the caller's transaction uncommitted. The sale must already have its id, since
 * the entry's text quotes it.
 */
#include "database/checkout_payment.h"

#include "database/customer_queries.h"
#include "models/customer_transaction.h"

namespace queries {

QString account_entry_description(const Sale& sale) {
    // A text that parses to no mode compares unequal to Purchase, so it is worded as a sale.
    const bool purchase = transaction_mode_from_text(sale.transaction_type) ==
                          std::optional(TransactionMode::Purchase);
    return QStringLiteral("%1 (Fiş No %2)")
        .arg(purchase ? QStringLiteral("Alış / Bozma") : QStringLiteral("Satış"))
        .arg(sale.id);
}

void settle_checkout_payment(Session& s, const Sale& sale, const CheckoutSnapshot& head) {
    const QString& method = head.payment_method;
    const bool on_account = method == QLatin1String(PAYMENT_ACCOUNT);
    // Tested before the customer, so an unknown method is refused even for a checkout that names
    // nobody.
    if (!on_account && method != QLatin1String(PAYMENT_CASH) &&
        method != QLatin1String(PAYMENT_CARD))
        throw DatabaseError(
            QStringLiteral("Bilinmeyen ödeme şekli: \"%1\". İşlem kaydedilmedi.").arg(method));
    if (on_account && head.customer_id <= 0)
        throw DatabaseError(QStringLiteral("Cari ödeme için müşteri seçilmelidir. İşlem "
                                           "kaydedilmedi."));
    // Only cash or card gets here without a customer; past this line the id is above 0.
    if (head.customer_id <= 0) return;
    // Locked, so that the customer cannot be deleted before the entry's foreign key holds; and
    // only the shop's own: a receipt must not name, nor an account charge, another shop's.
    const bool found =
        s.exec(QStringLiteral("SELECT id FROM customers WHERE id = ? AND shop_id = ?") +
                   (s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString()),
               {head.customer_id, sale.shop_id})
            .next();
    if (!found)
        throw DatabaseError(QStringLiteral("Müşteri bulunamadı (silinmiş olabilir): %1. İşlem "
                                           "kaydedilmedi.")
                                .arg(head.customer_name.isEmpty()
                                         ? QStringLiteral("#%1").arg(head.customer_id)
                                         : head.customer_name));
    // Cash or card with a named customer needed only the check and the lock; the balance stays as
    // it was.
    if (!on_account) return;
    const bool purchase = transaction_mode_from_text(sale.transaction_type) ==
                          std::optional(TransactionMode::Purchase);
    CustomerTransaction entry;
    entry.shop_id = sale.shop_id;
    entry.customer_id = head.customer_id;
    entry.transaction_type = QString::fromLatin1(purchase ? CUSTOMER_PAYMENT : CUSTOMER_DEBT);
    entry.amount = sale.total_amount_tl;
    entry.currency = QStringLiteral("TL");
    entry.description = account_entry_description(sale);
    // Joins the checkout's transaction: the entry, the balance and the audit row commit with
    // the sale or not at all.
    if (!record_customer_transaction(s, entry))
        throw DatabaseError(QStringLiteral("Müşteri bulunamadı (silinmiş olabilir): %1. İşlem "
                                           "kaydedilmedi.")
                                .arg(head.customer_name));
}

void reverse_account_payment(Session& s, const Sale& ret, const CheckoutSnapshot& head) {
    if (head.payment_method != QLatin1String(PAYMENT_ACCOUNT) || head.customer_id <= 0) return;
    const std::optional<TransactionMode> returned = returned_mode_from_text(ret.transaction_type);
    // A type that is not a return's books nothing and raises no error.
    if (!returned) return;
    CustomerTransaction entry;
    entry.shop_id = ret.shop_id;
    entry.customer_id = head.customer_id;
    // The mirror of the checkout's entry: a sale of 900 TL booked a debt of 900, so returning 300
    // of it books a payment of 300 and 600 stays owed.
    entry.transaction_type = QString::fromLatin1(
        *returned == TransactionMode::Purchase ? CUSTOMER_DEBT : CUSTOMER_PAYMENT);
    // The return's own total, not the first checkout's, so a partial return gives back just its
    // part.
    entry.amount = ret.total_amount_tl;
    entry.currency = QStringLiteral("TL");
    entry.description = QStringLiteral("İade (Fiş No %1)").arg(ret.id);
    if (!record_customer_transaction(s, entry))
        throw DatabaseError(QStringLiteral("İade edilen işlemin cari müşterisi bulunamadı "
                                           "(silinmiş olabilir): %1. İade kaydedilmedi.")
                                .arg(head.customer_name));
}

} // namespace queries
