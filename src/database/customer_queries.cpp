#include "database/customer_queries.h"

#include "database/shop_scope.h"

namespace queries {

qint64 insert_customer(Session& s, Customer& customer) {
    // Not a scoped table: the row keeps the shop_id it is given.
    return shop_scope::insert_row(s, customer);
}

std::optional<Customer> find_customer_by_id(Session& s, qint64 id) {
    return rows::read_first<Customer>(s.exec(
        QStringLiteral("SELECT %1 FROM customers WHERE id = ?").arg(rows::select_list<Customer>()),
        {id}));
}

QVector<Customer> customers_of_shop(Session& s, int shop_id, const QString& search) {
    QString sql = QStringLiteral("SELECT %1 FROM customers WHERE shop_id = ?")
                      .arg(rows::select_list<Customer>());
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
    return rows::read_all<Customer>(s.exec(sql, binds));
}

void delete_customer(Session& s, qint64 id) {
    Transaction t(s);
    s.exec(QStringLiteral("DELETE FROM customer_transactions WHERE customer_id = ?"), {id});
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
