#include "database/customer_queries.h"

#include "database/audit_trail.h"
#include "database/customer_search_keys.h"
#include "database/customer_search_terms.h"
#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "database/write_once.h"
#include "models/turkish_fold.h"

#include <QSqlRecord>

namespace queries {

qint64 insert_customer(Session& s, Customer& customer) {
    Transaction t(s);
    // Not a scoped table: the row keeps the shop_id it is given.
    shop_scope::insert_row(s, customer);
    customer_search_keys::write(s, customer.id, customer.shop_id, customer.full_name);
    audit_trail::audit_customer_added(s, customer);
    t.commit();
    return customer.id;
}

std::optional<Customer> find_customer_by_id(Session& s, qint64 id) {
    return rows::read_first<Customer>(s.exec(
        QStringLiteral("SELECT %1 FROM customers WHERE id = ?").arg(rows::select_list<Customer>()),
        {id}));
}

void update_customer(Session& s, qint64 id, const QString& full_name, const QString& phone) {
    Transaction t(s);
    const QJsonObject before = audit_trail::customer_edit_fields(s, id);
    s.exec(QStringLiteral("UPDATE customers SET full_name = ?, phone = ? WHERE id = ?"),
           {full_name, sql_values::text_or_null(phone), id});
    if (const std::optional<Customer> c = find_customer_by_id(s, id))
        customer_search_keys::write(s, id, c->shop_id, full_name);
    audit_trail::audit_customer_edit(s, id, before);
    t.commit();
}

using customer_search_terms::phone_digits_of_search;
using customer_search_terms::phone_digits_sql;

QVector<Customer> customer_list(Session& s, int shop_id, const QString& search) {
    // Only what the list shows: the reader leaves the other members at their defaults. The
    // balance comes as text on MySQL, whose driver would read each one through
    // QString::toDouble.
    const QString columns =
        QStringLiteral(
            "c.id AS id, c.full_name AS full_name, %1 AS current_balance, c.phone AS phone")
            .arg(sql_values::as_text(QStringLiteral("c.current_balance"), s.is_mysql()));
    const QString folded = fold_for_search(search);
    const QString digits = phone_digits_of_search(search.trimmed());
    if (folded.isEmpty() && digits.isEmpty())
        return rows::read_all<Customer>(
            s.exec(QStringLiteral("SELECT %1 FROM customers c WHERE c.shop_id = ? "
                                  "ORDER BY c.full_name, c.id")
                       .arg(columns),
                   {shop_id}));
    const QString keys = QLatin1String(customer_search_keys::TABLE);
    const QString pending = QLatin1String(customer_search_keys::PENDING_TABLE);
    const QString outdated = customer_search_keys::outdated_condition(s.is_mysql());
    // With the triggers in place every customer without a current key is on the pending list;
    // without them every name must be compared with its key.
    const bool listed = !folded.isEmpty() && customer_search_keys::changes_are_listed(s);
    // Matches by a current key, and by phone digits; `fold` = 0. Keys of listed customers may
    // be outdated (a rename): those are left to the folded part below. Excluding them by the
    // list keeps the key index covering, which comparing each key's name would not.
    QStringList parts;
    QVariantList binds;
    if (!folded.isEmpty()) {
        parts << QStringLiteral("SELECT %1, 0 AS fold FROM %2 k JOIN customers c ON c.id = "
                                "k.customer_id WHERE k.shop_id = ? AND k.search_key LIKE ? "
                                "ESCAPE '!' AND c.shop_id = ? AND %3")
                     .arg(columns, keys,
                          listed ? QStringLiteral("k.customer_id NOT IN (SELECT customer_id "
                                                  "FROM %1)")
                                       .arg(pending)
                                 : QStringLiteral("NOT ") + outdated);
        binds << shop_id << contains_pattern(folded) << shop_id;
    }
    if (!digits.isEmpty()) {
        parts << QStringLiteral("SELECT %1, 0 AS fold FROM customers c WHERE c.shop_id = ? AND "
                                "%2 LIKE ? ESCAPE '!'")
                     .arg(columns, phone_digits_sql(QStringLiteral("c.phone")));
        binds << shop_id << contains_pattern(digits);
    }
    // Customers without a current key, whose names are folded here; `fold` = 1.
    if (!folded.isEmpty()) {
        if (listed)
            parts << QStringLiteral("SELECT %1, 1 AS fold FROM %2 p JOIN customers c ON c.id = "
                                    "p.customer_id WHERE c.shop_id = ?")
                         .arg(columns, pending);
        else
            parts << QStringLiteral("SELECT %1, 1 AS fold FROM customers c LEFT JOIN %2 k ON "
                                    "k.customer_id = c.id WHERE c.shop_id = ? AND %3")
                         .arg(columns, keys, outdated);
        binds << shop_id;
    }
    QSqlQuery q = s.exec(parts.join(QStringLiteral(" UNION ALL ")) +
                             QStringLiteral(" ORDER BY full_name, id"),
                         binds);
    const rows::Reader<Customer> reader(q);
    const int fold_at = q.record().indexOf(QStringLiteral("fold"));
    QVector<Customer> out;
    // A customer found twice (by name and by phone, or listed and matched by its key) comes
    // in adjacent rows: it is kept once, when any of its rows is a match.
    std::optional<Customer> current;
    bool matched = false;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!current || current->id != id) {
            if (current && matched) out.push_back(*current);
            current = reader.read(q);
            matched = false;
        }
        if (!matched)
            matched = q.value(fold_at).toInt() == 0 ||
                      fold_for_search(current->full_name).contains(folded);
    }
    if (current && matched) out.push_back(*current);
    return out;
}

void delete_customer(Session& s, qint64 id) {
    Transaction t(s);
    audit_trail::audit_customer_delete(s, id);
    s.exec(QStringLiteral("DELETE FROM customer_transactions WHERE customer_id = ?"), {id});
    customer_search_keys::remove(s, id);
    s.exec(QStringLiteral("DELETE FROM customers WHERE id = ?"), {id});
    t.commit();
}

qint64 insert_customer_transaction(Session& s, CustomerTransaction& transaction) {
    if (transaction.currency.isEmpty()) transaction.currency = QStringLiteral("TL");
    return shop_scope::insert_row(s, transaction);
}

QVector<CustomerTransaction> transactions_of_customer(Session& s, qint64 customer_id) {
    return rows::read_all<CustomerTransaction>(
        s.exec(QStringLiteral("SELECT %1 FROM customer_transactions WHERE customer_id = ? "
                              "ORDER BY date DESC, id DESC")
                   .arg(rows::select_list<CustomerTransaction>()),
               {customer_id}));
}

bool record_customer_transaction(Session& s, CustomerTransaction& transaction) {
    Transaction t(s);
    // The customer's row is locked first: the new row's foreign key and the balance update
    // would otherwise take their locks in an order in which two desks deadlock. SQLite's
    // write transaction already holds the whole file.
    if (!s.exec(QStringLiteral("SELECT id FROM customers WHERE id = ?") +
                    (s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString()),
                {transaction.customer_id})
             .next())
        return false;
    insert_customer_transaction(s, transaction);
    if (transaction.currency == QLatin1String("TL")) {
        const bool payment = transaction.transaction_type == QLatin1String(CUSTOMER_PAYMENT);
        s.exec(QStringLiteral("UPDATE customers SET current_balance = "
                              "COALESCE(current_balance, 0) + ? WHERE id = ?"),
               {payment ? -transaction.amount : transaction.amount, transaction.customer_id});
    }
    audit_trail::audit_ledger_line(s, transaction);
    t.commit();
    return true;
}

namespace {

// What a debt or payment is, for its key to be checked against: the customer, the kind, the
// amount to the last bit, the unit and the description.
QString entry_digest(const CustomerTransaction& t) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(t.customer_id)
        .arg(t.transaction_type, QString::number(t.amount, 'g', 17),
             t.currency.isEmpty() ? QStringLiteral("TL") : t.currency, t.description);
}

} // namespace

bool record_customer_transaction_once(Session& s, const QString& key,
                                      CustomerTransaction& transaction, bool may_be_stored) {
    const CustomerTransaction entered = transaction;
    OnceOptions options;
    options.digest = entry_digest(entered);
    options.may_be_stored = may_be_stored;
    options.tables = {QStringLiteral("customer_transactions")};
    // A balance in TL moves with the entry.
    if (entered.currency.isEmpty() || entered.currency == QLatin1String("TL"))
        options.tables.insert(QStringLiteral("customers"));
    bool recorded = false;
    const OnceResult stored = run_exactly_once(
        s, key, QStringLiteral("customer_entry"), transaction.shop_id,
        QStringLiteral("Connection lost in customer entry (attempt {attempt}), retrying..."),
        [&](int) {
            transaction = entered;
            recorded = record_customer_transaction(s, transaction);
            return OnceResult{recorded ? transaction.id : 0, {}};
        },
        options);
    if (stored.stored_earlier) {
        if (stored.digest != options.digest)
            throw DatabaseError(DatabaseError::Kind::Other,
                                QStringLiteral("Önceki kayıt kaydedildi; girilen kayıt ondan "
                                               "farklı ve kaydedilmedi."),
                                QString::fromLatin1(ENTRY_KEY_MISMATCH));
        transaction.id = stored.row_id;
    }
    return stored.row_id != 0;
}

void adjust_customer_balance(Session& s, qint64 customer_id, double delta) {
    Transaction t(s);
    QSqlQuery q = s.exec(QStringLiteral("SELECT id FROM customers WHERE id = ?") +
                             (s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString()),
                         {customer_id});
    if (!q.next())
        throw DatabaseError(
            QStringLiteral("Müşteri bulunamadı (silinmiş olabilir): #%1").arg(customer_id));
    s.exec(QStringLiteral("UPDATE customers SET current_balance = COALESCE(current_balance, 0) + ? "
                          "WHERE id = ?"),
           {delta, customer_id});
    t.commit();
}

} // namespace queries
