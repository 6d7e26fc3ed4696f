#include "database/customer_queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"

namespace queries {

namespace {

const QString CUSTOMER_COLUMNS =
    QStringLiteral("id, shop_id, full_name, phone, current_balance, notes, created_at");
const QString TRANSACTION_COLUMNS = QStringLiteral(
    "id, shop_id, customer_id, transaction_type, amount, currency, description, date");

Customer customer_from(const QSqlQuery& q) {
    using namespace sql_values;
    Customer c;
    c.id = q.value(0).toLongLong();
    c.shop_id = to_int(q.value(1));
    c.full_name = to_text(q.value(2));
    c.phone = to_text(q.value(3));
    c.current_balance = to_double(q.value(4));
    c.notes = to_text(q.value(5));
    c.created_at = to_datetime(q.value(6));
    return c;
}

CustomerTransaction transaction_from(const QSqlQuery& q) {
    using namespace sql_values;
    CustomerTransaction t;
    t.id = q.value(0).toLongLong();
    t.shop_id = to_int(q.value(1));
    t.customer_id = q.value(2).toLongLong();
    t.transaction_type = to_text(q.value(3));
    t.amount = to_double(q.value(4));
    t.currency = q.value(5).isNull() ? QStringLiteral("TL") : q.value(5).toString();
    t.description = to_text(q.value(6));
    t.date = to_datetime(q.value(7));
    return t;
}

// The customer tables are not shop-scoped: the generic insert writes shop_id as given.
qint64 insert_unscoped(Session& s, const QString& table, const QStringList& columns,
                       QVariantList values) {
    return shop_scope::insert(s, table, columns, values);
}

} // namespace

qint64 insert_customer(Session& s, Customer& customer) {
    using namespace sql_values;
    if (!customer.created_at.isValid()) customer.created_at = now();
    customer.id = insert_unscoped(
        s, QStringLiteral("customers"),
        {QStringLiteral("shop_id"), QStringLiteral("full_name"), QStringLiteral("phone"),
         QStringLiteral("current_balance"), QStringLiteral("notes"), QStringLiteral("created_at")},
        {customer.shop_id,
         customer.full_name.isNull() ? QString(QLatin1String("")) : customer.full_name,
         text_or_null(customer.phone), customer.current_balance, text_or_null(customer.notes),
         from_datetime(customer.created_at, s.is_mysql())});
    return customer.id;
}

std::optional<Customer> find_customer_by_id(Session& s, qint64 id) {
    QSqlQuery q =
        s.exec(QStringLiteral("SELECT %1 FROM customers WHERE id = ?").arg(CUSTOMER_COLUMNS), {id});
    if (!q.next()) return std::nullopt;
    return customer_from(q);
}

QVector<Customer> customers_of_shop(Session& s, int shop_id, const QString& search) {
    QString sql =
        QStringLiteral("SELECT %1 FROM customers WHERE shop_id = ?").arg(CUSTOMER_COLUMNS);
    QVariantList binds = {shop_id};
    if (!search.isEmpty()) {
        sql += QStringLiteral(" AND (full_name LIKE ? ESCAPE '!' OR phone LIKE ? ESCAPE '!')");
        // The typed text matches literally, "%" and "_" included.
        QString literal = search;
        literal.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        const QString pattern = QLatin1Char('%') + literal + QLatin1Char('%');
        binds << pattern << pattern;
    }
    sql += QStringLiteral(" ORDER BY full_name, id");
    QSqlQuery q = s.exec(sql, binds);
    QVector<Customer> out;
    while (q.next())
        out.push_back(customer_from(q));
    return out;
}

void delete_customer(Session& s, qint64 id) {
    Transaction t(s);
    s.exec(QStringLiteral("DELETE FROM customer_transactions WHERE customer_id = ?"), {id});
    s.exec(QStringLiteral("DELETE FROM customers WHERE id = ?"), {id});
    t.commit();
}

qint64 insert_customer_transaction(Session& s, CustomerTransaction& transaction) {
    using namespace sql_values;
    if (!transaction.date.isValid()) transaction.date = now();
    if (transaction.currency.isEmpty()) transaction.currency = QStringLiteral("TL");
    transaction.id = insert_unscoped(
        s, QStringLiteral("customer_transactions"),
        {QStringLiteral("shop_id"), QStringLiteral("customer_id"),
         QStringLiteral("transaction_type"), QStringLiteral("amount"), QStringLiteral("currency"),
         QStringLiteral("description"), QStringLiteral("date")},
        {transaction.shop_id, transaction.customer_id, transaction.transaction_type,
         transaction.amount, transaction.currency, text_or_null(transaction.description),
         from_datetime(transaction.date, s.is_mysql())});
    return transaction.id;
}

QVector<CustomerTransaction> transactions_of_customer(Session& s, qint64 customer_id) {
    QSqlQuery q =
        s.exec(QStringLiteral("SELECT %1 FROM customer_transactions WHERE customer_id = ? "
                              "ORDER BY date DESC, id DESC")
                   .arg(TRANSACTION_COLUMNS),
               {customer_id});
    QVector<CustomerTransaction> out;
    while (q.next())
        out.push_back(transaction_from(q));
    return out;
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
