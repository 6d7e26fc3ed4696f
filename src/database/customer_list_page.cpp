#include "database/customer_list_page.h"

#include "database/customer_search_keys.h"
#include "database/customer_search_terms.h"
#include "database/row_io.h"
#include "database/sql_values.h"
#include "models/turkish_fold.h"

#include <algorithm>

namespace queries {

namespace {

using customer_search_terms::phone_digits_of_search;
using customer_search_terms::phone_digits_sql;
using customer_search_terms::phone_holds;

QString list_columns(bool mysql) {
    // The balance as text on MySQL, whose driver would read each one through QString::toDouble.
    return QStringLiteral(
               "c.id AS id, c.full_name AS full_name, %1 AS current_balance, c.phone AS phone")
        .arg(sql_values::as_text(QStringLiteral("c.current_balance"), mysql));
}

// Both databases order the names by their code points (SQLite's BINARY, MariaDB's binary
// collation); QString's own order differs for letters beyond U+FFFF.
int compare_names(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x < y ? -1 : (y < x ? 1 : 0);
}

bool listed_before(const Customer& a, const Customer& b) {
    const int c = compare_names(a.full_name, b.full_name);
    return c < 0 || (c == 0 && a.id < b.id);
}

bool after_cursor(const Customer& c, const std::optional<CustomerListCursor>& after) {
    if (!after) return true;
    const int by_name = compare_names(c.full_name, after->full_name);
    return by_name > 0 || (by_name == 0 && c.id > after->id);
}

// The keyset condition on a name column and an id column, written so that both databases
// take it as a range of the name index.
QString cursor_sql(const QString& name, const QString& id) {
    return QStringLiteral(" AND %1 >= ? AND (%1 > ? OR %2 > ?)").arg(name, id);
}

void bind_cursor(QVariantList& binds, const std::optional<CustomerListCursor>& after) {
    binds << after->full_name << after->full_name << after->id;
}

// A search is served by the key table in two parts: customers whose key is current, walked in
// name order over the index (shop_id, full_name, customer_id, search_key) with the key
// compared inside the index; and the few whose key is missing or outdated (a row another
// writer stored or renamed), read whole and compared here, as customer_list does.
struct Search {
    QString folded;
    QString digits;
    bool listed = false; // the triggers keep the outdated ones on the pending list

    bool empty() const { return folded.isEmpty() && digits.isEmpty(); }
    bool holds(const Customer& c) const {
        return fold_for_search(c.full_name).contains(folded) || phone_holds(c.phone, digits);
    }
};

Search search_of(Session& s, const QString& text) {
    Search out;
    out.folded = fold_for_search(text);
    out.digits = phone_digits_of_search(text.trimmed());
    if (!out.empty()) out.listed = customer_search_keys::changes_are_listed(s);
    return out;
}

// SQL true for a joined key `k` of customer `c` that is current.
QString current_key_sql(Session& s, const Search& search) {
    return search.listed
               ? QStringLiteral("k.customer_id NOT IN (SELECT customer_id FROM %1)")
                     .arg(QLatin1String(customer_search_keys::PENDING_TABLE))
               : QStringLiteral("NOT ") + customer_search_keys::outdated_condition(s.is_mysql());
}

// The match on a current key (and the customer's phone), with its binds.
QString match_sql(const Search& search, QVariantList& binds) {
    binds << contains_pattern(search.folded);
    if (search.digits.isEmpty()) return QStringLiteral(" AND k.search_key LIKE ? ESCAPE '!'");
    binds << contains_pattern(search.digits);
    return QStringLiteral(" AND (k.search_key LIKE ? ESCAPE '!' OR %1 LIKE ? ESCAPE '!')")
        .arg(phone_digits_sql(QStringLiteral("c.phone")));
}

// The shop's customers without a current key that the search finds, in list order.
QVector<Customer> unkeyed_matches(Session& s, int shop_id, const Search& search,
                                  const std::optional<CustomerListCursor>& after) {
    const QString columns = list_columns(s.is_mysql()) + QStringLiteral(", c.shop_id AS shop_id");
    // The pending list is read whole and the shop compared here: with the shop in the SQL the
    // planners walk all of the shop's customers to look each up on the (short) list.
    const QString sql =
        search.listed
            ? QStringLiteral("SELECT %1 FROM %2 p JOIN customers c ON c.id = p.customer_id")
                  .arg(columns, QLatin1String(customer_search_keys::PENDING_TABLE))
            : QStringLiteral("SELECT %1 FROM customers c LEFT JOIN %2 k ON k.customer_id = c.id "
                             "WHERE c.shop_id = ? AND %3")
                  .arg(columns, QLatin1String(customer_search_keys::TABLE),
                       customer_search_keys::outdated_condition(s.is_mysql()));
    QVector<Customer> out;
    for (Customer& c :
         rows::read_all<Customer>(search.listed ? s.exec(sql) : s.exec(sql, {shop_id}))) {
        if (c.shop_id != shop_id || !after_cursor(c, after) || !search.holds(c)) continue;
        c.shop_id = Customer().shop_id; // the list's rows carry no shop, as customer_list's
        out.push_back(std::move(c));
    }
    std::sort(out.begin(), out.end(), listed_before);
    return out;
}

} // namespace

CustomerListPage customer_list_page(Session& s, int shop_id, const QString& search_text,
                                    const std::optional<CustomerListCursor>& after, int limit) {
    limit = std::max(1, limit);
    const QString columns = list_columns(s.is_mysql());
    const Search search = search_of(s, search_text);
    QVariantList binds{shop_id};
    QString sql;
    if (search.empty()) {
        // Everyone, straight from the name index of customers; no key is read.
        sql = QStringLiteral("SELECT %1 FROM customers c WHERE c.shop_id = ?").arg(columns);
        if (after) {
            sql += cursor_sql(QStringLiteral("c.full_name"), QStringLiteral("c.id"));
            bind_cursor(binds, after);
        }
        sql += QStringLiteral(" ORDER BY c.full_name, c.id LIMIT ?");
    } else {
        // A current key holds its customer's name and shop: its order is the list's.
        sql = QStringLiteral("SELECT %1 FROM %2 k JOIN customers c ON c.id = k.customer_id "
                             "WHERE k.shop_id = ?")
                  .arg(columns, QLatin1String(customer_search_keys::TABLE));
        if (after) {
            sql += cursor_sql(QStringLiteral("k.full_name"), QStringLiteral("k.customer_id"));
            bind_cursor(binds, after);
        }
        sql += match_sql(search, binds);
        sql += QStringLiteral(" AND c.shop_id = ? AND ") + current_key_sql(s, search);
        binds << shop_id;
        sql += QStringLiteral(" ORDER BY k.full_name, k.customer_id LIMIT ?");
    }
    // One row past the page tells whether more follow.
    binds << limit + 1;
    QVector<Customer> keyed = rows::read_all<Customer>(s.exec(sql, binds));
    CustomerListPage page;
    if (search.empty()) {
        page.more = keyed.size() > limit;
        keyed.resize(std::min<qsizetype>(keyed.size(), limit));
        page.rows = std::move(keyed);
        return page;
    }
    const QVector<Customer> unkeyed = unkeyed_matches(s, shop_id, search, after);
    page.rows.reserve(std::min<qsizetype>(limit + 1, keyed.size() + unkeyed.size()));
    std::merge(keyed.cbegin(), keyed.cend(), unkeyed.cbegin(), unkeyed.cend(),
               std::back_inserter(page.rows), listed_before);
    page.more = page.rows.size() > limit;
    page.rows.resize(std::min<qsizetype>(page.rows.size(), limit));
    return page;
}

qint64 customer_list_count(Session& s, int shop_id, const QString& search_text) {
    const Search search = search_of(s, search_text);
    if (search.empty()) {
        QSqlQuery q =
            s.exec(QStringLiteral("SELECT COUNT(*) FROM customers WHERE shop_id = ?"), {shop_id});
        return q.next() ? q.value(0).toLongLong() : 0;
    }
    QVariantList binds{shop_id};
    QString sql;
    if (search.listed && search.digits.isEmpty()) {
        // A key off the pending list is current: its shop is the customer's, and the
        // customer exists (a deletion takes the key along). The count stays inside the index.
        sql = QStringLiteral("SELECT COUNT(*) FROM %1 k WHERE k.shop_id = ?")
                  .arg(QLatin1String(customer_search_keys::TABLE)) +
              match_sql(search, binds) + QStringLiteral(" AND ") + current_key_sql(s, search);
    } else {
        sql = QStringLiteral("SELECT COUNT(*) FROM %1 k JOIN customers c ON c.id = "
                             "k.customer_id WHERE k.shop_id = ?")
                  .arg(QLatin1String(customer_search_keys::TABLE)) +
              match_sql(search, binds) + QStringLiteral(" AND c.shop_id = ? AND ") +
              current_key_sql(s, search);
        binds << shop_id;
    }
    QSqlQuery q = s.exec(sql, binds);
    const qint64 keyed = q.next() ? q.value(0).toLongLong() : 0;
    q = QSqlQuery();
    return keyed + unkeyed_matches(s, shop_id, search, std::nullopt).size();
}

} // namespace queries
