#include "database/report_stock_queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "database/stock_day_totals.h"
#include "database/stock_journal.h"
#include "models/product.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <QMap>
#include <QSqlRecord>
#include <algorithm>

namespace report_queries {

namespace {

// The group of a product in the stock report: its name for a coin, NULL for a worked piece.
const QString COIN_GROUP =
    QStringLiteral("CASE WHEN p.category = '%1' THEN p.name END").arg(SARRAFIYE_CATEGORY);

// Result columns by name, looked up once per query.
struct Columns {
    explicit Columns(const QSqlQuery& q) : record(q.record()) {}
    int operator[](const char* name) const { return record.indexOf(QLatin1String(name)); }
    QSqlRecord record;
};

// The active shop's products with a category, by id, with only what the report sums: name,
// category, weight and purity. Items are summed per product and then looked up here, which
// costs far less than a join row per item; an item whose product is not among them (another
// shop's, or gone) is left out as the join would.
QHash<qint64, Product> products_by_id(Session& s) {
    const bool mysql = s.is_mysql();
    QHash<qint64, Product> out;
    const QString purity = stock_day_totals::product_column(s, QString(), "base_purity");
    const QString columns = QStringLiteral("id, name, category, %1 AS weight_gr, %2 AS base_purity")
                                .arg(sql_values::as_text(QStringLiteral("weight_gr"), mysql),
                                     sql_values::as_text(purity, mysql));
    for (Product& p : rows::read_all<Product>(shop_scope::select(
             s, QStringLiteral("products"), columns, QStringLiteral("category IS NOT NULL"))))
        out.insert(p.id, std::move(p));
    return out;
}

// The items after t (and before `until` when valid) summed per transaction type and product,
// then per coin name or as the grams of worked pieces through `products`.
void add_items_between(Session& s, const QHash<qint64, Product>& products, const QDateTime& t,
                       const QDateTime& until, const std::optional<qint64>& last_sale,
                       StockMovements& m) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    QString where = mysql ? QStringLiteral("s.date > ?")
                          // Without statistics SQLite takes the equality on the items' shop for
                          // the most selective term and walks all of the shop's items; the hint
                          // that the date keeps few sales makes it start from the sales index.
                          : QStringLiteral("likelihood(s.date > ?, 0.05)");
    QVariantList binds = {from_datetime(t, mysql)};
    if (until.isValid()) {
        where += QStringLiteral(" AND s.date < ?");
        binds << from_datetime(until, mysql);
    }
    where += QStringLiteral(" AND s.transaction_type IN (?, ?)");
    binds << transaction_mode_text(TransactionMode::Sale)
          << transaction_mode_text(TransactionMode::Purchase);
    if (last_sale) {
        where += QStringLiteral(" AND s.id <= ?");
        binds << *last_sale;
    }
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        // Whole numbers as such: MariaDB's SUM would give a DECIMAL, which the driver reads
        // through text.
        .columns = QStringLiteral("s.transaction_type AS type, i.product_id AS product_id, "
                                  "CAST(SUM(i.quantity) AS SIGNED INTEGER) AS pieces, "
                                  "COUNT(*) - COUNT(i.quantity) AS missing"),
        .joins = {{QStringLiteral("sale_items"), QStringLiteral("i"),
                   QStringLiteral("i.sale_id = s.id")}},
        .where = where,
        .binds = binds,
        // MariaDB would sort the groups for GROUP BY; their order does not matter here.
        .tail = QStringLiteral("GROUP BY s.transaction_type, i.product_id") +
                (mysql ? QStringLiteral(" ORDER BY NULL") : QString())};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int type = c["type"], product = c["product_id"], pieces = c["pieces"],
              missing = c["missing"];
    QMap<QString, int> sold, purchased;
    while (q.next()) {
        const auto p = products.constFind(q.value(product).toLongLong());
        if (p == products.cend()) continue; // no category, another shop's, or gone
        const bool sale =
            transaction_mode_from_text(q.value(type).toString()) == TransactionMode::Sale;
        if (p->category != QLatin1String(SARRAFIYE_CATEGORY)) {
            const double grams = p->weight_gr * to_int(q.value(pieces));
            (sale ? m.sold_gr : m.purchased_gr) += grams;
            (sale ? m.sold_has : m.purchased_has) += grams * p->base_purity;
            continue;
        }
        if (to_int(q.value(missing)) > 0)
            throw DatabaseError(QStringLiteral("Sarrafiye kaleminde adet boş: %1").arg(p->name));
        (sale ? sold : purchased)[p->name] += to_int(q.value(pieces));
    }
    for (auto i = sold.cbegin(); i != sold.cend(); ++i)
        m.coins_sold.push_back({i.key(), i.value()});
    for (auto i = purchased.cbegin(); i != purchased.cend(); ++i)
        m.coins_purchased.push_back({i.key(), i.value()});
}

// Whether any sales lie before the journal (the journal has begun after some), whose items
// the rows must then be read for.
bool has_sales_before(const std::optional<qint64>& last_sale) {
    return !last_sale || *last_sale > 0;
}

} // namespace

StockHoldings stock_holdings(Session& s) {
    using namespace sql_values;
    shop_scope::Query query{
        .table = QStringLiteral("products"),
        .alias = QStringLiteral("p"),
        .columns = QStringLiteral(
                       "%1 AS coin, "
                       "SUM(COALESCE(p.weight_gr, 0) * COALESCE(p.stock_quantity, 0)) AS grams, "
                       "SUM(COALESCE(p.weight_gr, 0) * %2 * "
                       "COALESCE(p.stock_quantity, 0)) AS has_grams, "
                       "SUM(COALESCE(p.stock_quantity, 0)) AS pieces, "
                       "SUM(CASE WHEN p.stock_quantity IS NULL THEN 1 ELSE 0 END) AS missing")
                       .arg(COIN_GROUP, stock_day_totals::product_column(s, QStringLiteral("p"),
                                                                         "base_purity")),
        .where = QStringLiteral("p.category IS NOT NULL"),
        .tail = QStringLiteral("GROUP BY %1").arg(COIN_GROUP)};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int coin = c["coin"], grams = c["grams"], has = c["has_grams"], pieces = c["pieces"],
              missing = c["missing"];
    StockHoldings h;
    while (q.next()) {
        if (q.value(coin).isNull()) {
            h.grams += to_double(q.value(grams));
            h.has_grams += to_double(q.value(has));
            continue;
        }
        // A worked piece without a count weighs nothing here, but a coin without one leaves
        // its count unknown, like a coin item without a quantity.
        const QString name = to_text(q.value(coin));
        if (to_int(q.value(missing)) > 0)
            throw DatabaseError(QStringLiteral("Sarrafiye stok adedi boş: %1").arg(name));
        h.coins.push_back({name, to_int(q.value(pieces))});
    }
    return h;
}

QVector<StockMovements> movements_after_by_rows(Session& s, const QVector<QDateTime>& instants) {
    // One read per instant: the later instants' reads are short, and each sums only its own
    // items, which costs less than one pass that sums every instant for every item.
    // The sales that the journal covers are counted through it, with the changes no sale
    // makes (entries, corrections, deletions, returns); the older ones through their items.
    const std::optional<qint64> last_sale = stock_journal::last_sale_before_journal(s);
    const QHash<qint64, Product> products =
        has_sales_before(last_sale) ? products_by_id(s) : QHash<qint64, Product>{};
    QVector<StockMovements> out;
    for (const QDateTime& t : instants) {
        StockMovements m;
        if (has_sales_before(last_sale)) add_items_between(s, products, t, {}, last_sale, m);
        stock_journal::add_changes_after(s, t, m);
        out.push_back(std::move(m));
    }
    return out;
}

QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants) {
    const std::optional<qint64> last_sale = stock_journal::last_sale_before_journal(s);
    // The day totals hold the sales before the journal once they were added up to its start.
    if (has_sales_before(last_sale) &&
        (!last_sale || stock_day_totals::sales_covered(s) != last_sale))
        return movements_after_by_rows(s, instants);
    if (instants.isEmpty()) return {};
    QDate first = instants.first().date();
    for (const QDateTime& t : instants)
        first = std::min(first, t.date());
    const QVector<StockDayTotal> days = stock_day_totals::totals_after(s, first);
    const QHash<qint64, Product> products =
        has_sales_before(last_sale) ? products_by_id(s) : QHash<qint64, Product>{};
    QVector<StockMovements> out;
    for (const QDateTime& t : instants) {
        StockMovements m;
        // The rest of the instant's day, row by row; the days after it, whole.
        const QDateTime day_end(t.date().addDays(1), QTime(0, 0));
        if (has_sales_before(last_sale)) add_items_between(s, products, t, day_end, last_sale, m);
        stock_journal::add_changes_between(s, t, day_end, m);
        const QString after = stock_day_totals::day_key(t.date());
        QMap<QString, int> coins;
        for (const StockDayTotal& d : days) {
            if (d.day <= after) continue;
            if (d.coin.isEmpty()) {
                m.journal_gr += d.grams;
                m.journal_has += d.has_grams;
            } else {
                coins[d.coin] += d.pieces;
            }
        }
        for (auto i = coins.cbegin(); i != coins.cend(); ++i)
            m.coins_journal.push_back({i.key(), i.value()});
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace report_queries
