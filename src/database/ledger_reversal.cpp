#include "database/ledger_reversal.h"

#include "database/customer_queries.h"
#include "database/row_io.h"
#include "database/shop_scope.h"
#include "models/customer.h"
#include "models/customer_transaction.h"
#include "models/ledger_reversal_row.h"

namespace ledger_reversal {

namespace {

std::optional<CustomerTransaction> line_of_shop(Session& s, qint64 id) {
    return rows::read_first<CustomerTransaction>(
        s.exec(QStringLiteral("SELECT %1 FROM customer_transactions WHERE id = ? AND shop_id = ?")
                   .arg(rows::select_list<CustomerTransaction>()),
               {id, s.shop_id()}));
}

} // namespace

qint64 reversed_by(Session& s, qint64 transaction_id) {
    QSqlQuery q =
        s.exec(QStringLiteral("SELECT transaction_id FROM ledger_reversals WHERE reverses_id = ?"),
               {transaction_id});
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 reverse_customer_transaction(Session& s, qint64 transaction_id, const QString& reason) {
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw DatabaseError(QStringLiteral("Düzeltme nedeni yazılmalıdır. Kayıt yapılmadı."));
    Transaction t(s);
    std::optional<CustomerTransaction> line = line_of_shop(s, transaction_id);
    if (!line)
        throw DatabaseError(
            QStringLiteral("Hareket bulunamadı: #%1. Kayıt yapılmadı.").arg(transaction_id));
    // Every correction of the customer's lines takes the customer's row first, so the check
    // below holds until this one commits (SQLite's write transaction holds the whole file).
    if (!s.exec(QStringLiteral("SELECT id FROM customers WHERE id = ?") +
                    (s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString()),
                {line->customer_id})
             .next())
        throw DatabaseError(QStringLiteral("Müşteri bulunamadı (silinmiş olabilir). Kayıt "
                                           "yapılmadı."));
    if (s.exec(QStringLiteral("SELECT id FROM ledger_reversals WHERE transaction_id = ?"),
               {transaction_id})
            .next())
        throw DatabaseError(QStringLiteral("Bu hareket bir düzeltmedir; düzeltmesi yapılamaz. "
                                           "Kayıt yapılmadı."));
    if (const qint64 earlier = reversed_by(s, transaction_id))
        throw DatabaseError(
            QStringLiteral("Bu hareket zaten düzeltildi (#%1). Kayıt yapılmadı.").arg(earlier));
    CustomerTransaction reversal;
    reversal.shop_id = line->shop_id;
    reversal.customer_id = line->customer_id;
    reversal.transaction_type = line->transaction_type == QLatin1String(CUSTOMER_PAYMENT)
                                    ? QString::fromLatin1(CUSTOMER_DEBT)
                                    : QString::fromLatin1(CUSTOMER_PAYMENT);
    reversal.amount = line->amount;
    reversal.currency = line->currency;
    reversal.description =
        QStringLiteral("Düzeltme #%1: %2").arg(transaction_id).arg(why).left(255);
    if (!queries::record_customer_transaction(s, reversal))
        throw DatabaseError(QStringLiteral("Müşteri bulunamadı (silinmiş olabilir). Kayıt "
                                           "yapılmadı."));
    // The unique index on reverses_id refuses a second reversal even from another node.
    LedgerReversalRow link;
    link.shop_id = line->shop_id;
    link.transaction_id = reversal.id;
    link.reverses_id = transaction_id;
    link.reason = why.left(255);
    if (!s.user_login().isEmpty()) link.user_login = s.user_login();
    shop_scope::insert_row(s, link);
    t.commit();
    return reversal.id;
}

OnceResult reverse_customer_transaction_once(Session& s, const QString& key, qint64 transaction_id,
                                             const QString& reason, bool may_be_stored) {
    OnceOptions options;
    options.may_be_stored = may_be_stored;
    options.tables = {QStringLiteral("customer_transactions"), QStringLiteral("customers"),
                      QStringLiteral("ledger_reversals")};
    return run_exactly_once(
        s, key, QStringLiteral("ledger_reversal"), s.shop_id(),
        QStringLiteral("Connection lost in ledger correction (attempt {attempt}), retrying..."),
        [&](int) {
            return OnceResult{reverse_customer_transaction(s, transaction_id, reason), {}};
        },
        options);
}

} // namespace ledger_reversal
