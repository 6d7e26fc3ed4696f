#include "database/report_queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>

namespace report_queries {

namespace {

// The group of a product in the stock report: its name for a coin, NULL for a worked piece.
const QString COIN_GROUP =
    QStringLiteral("CASE WHEN p.category = '%1' THEN p.name END").arg(SARRAFIYE_CATEGORY);

// From a sale to its items and their products; the sales' index on shop, type and date
// picks the rows.
const QVector<shop_scope::Join>& items_joins() {
    static const QVector<shop_scope::Join> joins = {
        {QStringLiteral("sale_items"), QStringLiteral("i"), QStringLiteral("i.sale_id = s.id")},
        {QStringLiteral("products"), QStringLiteral("p"), QStringLiteral("p.id = i.product_id")}};
    return joins;
}

// Result columns by name, looked up once per query.
struct Columns {
    explicit Columns(const QSqlQuery& q) : record(q.record()) {}
    int operator[](const char* name) const { return record.indexOf(QLatin1String(name)); }
    QSqlRecord record;
};

} // namespace

QVector<ReportLine> report_lines(Session& s, const QString& transaction_type,
                                 const QDateTime& first, const QDateTime& last) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    QDateTime after_last = last;
    after_last.setTime(QTime(last.time().hour(), last.time().minute(), last.time().second()));
    after_last = after_last.addSecs(1);
    // Names, categories and weights are the products' present ones: read once per product
    // and shared by its lines, rather than converted again for every line.
    QHash<qint64, Product> products;
    for (Product& p : shop_scope::select_rows<Product>(s, shop_scope::Query{}))
        products.insert(p.id, std::move(p));
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        .columns = QStringLiteral("s.id AS sale_id, s.date AS sale_date, p.id AS product_id, "
                                  "i.quantity AS quantity, i.snapshot_price_per_unit AS price, "
                                  "i.profit_per_unit AS profit_unit"),
        .joins = items_joins(),
        .where = QStringLiteral("s.transaction_type = ? AND s.date >= ? AND s.date < ?"),
        .binds = {transaction_type, from_datetime(first, mysql), from_datetime(after_last, mysql)},
        // Newest first; the date alone lets the sales index give the order without a sort.
        .tail = QStringLiteral("ORDER BY s.date DESC")};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int sale = c["sale_id"], date = c["sale_date"], product = c["product_id"],
              quantity = c["quantity"], price = c["price"], profit = c["profit_unit"];
    QVector<ReportLine> out;
    while (q.next()) {
        const auto p = products.constFind(q.value(product).toLongLong());
        if (p == products.cend()) continue; // a product added since the first read
        ReportLine l;
        l.sale_id = q.value(sale).toLongLong();
        l.date = to_datetime(q.value(date));
        l.product_name = p->name;
        l.category = p->category;
        l.weight_gr = p->weight_gr;
        l.quantity = to_int(q.value(quantity));
        l.price = to_double(q.value(price));
        l.profit_unit = to_double(q.value(profit));
        out.push_back(std::move(l));
    }
    return out;
}

StockHoldings stock_holdings(Session& s) {
    using namespace sql_values;
    shop_scope::Query query{
        .table = QStringLiteral("products"),
        .alias = QStringLiteral("p"),
        .columns = QStringLiteral(
                       "%1 AS coin, "
                       "SUM(COALESCE(p.weight_gr, 0) * COALESCE(p.stock_quantity, 0)) AS grams, "
                       "SUM(COALESCE(p.stock_quantity, 0)) AS pieces")
                       .arg(COIN_GROUP),
        .where = QStringLiteral("p.category IS NOT NULL"),
        .tail = QStringLiteral("GROUP BY %1").arg(COIN_GROUP)};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int coin = c["coin"], grams = c["grams"], pieces = c["pieces"];
    StockHoldings h;
    while (q.next()) {
        if (q.value(coin).isNull())
            h.grams += to_double(q.value(grams));
        else
            h.coins.push_back({to_text(q.value(coin)), to_int(q.value(pieces))});
    }
    return h;
}

namespace {

StockMovements movements_after_one(Session& s, const QDateTime& t) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        .columns = QStringLiteral("s.transaction_type AS type, %1 AS coin, "
                                  "SUM(p.weight_gr * i.quantity) AS grams, "
                                  "SUM(i.quantity) AS pieces, "
                                  "SUM(CASE WHEN i.quantity IS NULL THEN 1 ELSE 0 END) AS missing")
                       .arg(COIN_GROUP),
        .joins = items_joins(),
        // Without statistics SQLite takes the equality on the items' shop for the most
        // selective term and walks all of the shop's items; the hint that the date keeps few
        // sales makes it start from the sales index, so the read grows with the period and
        // not with the shop's whole history.
        .where = QStringLiteral("%1 AND s.transaction_type IN (?, ?) AND p.category IS NOT NULL")
                     .arg(mysql ? QStringLiteral("s.date > ?")
                                : QStringLiteral("likelihood(s.date > ?, 0.05)")),
        .binds = {from_datetime(t, mysql), QString::fromLatin1(TRANSACTION_SALE),
                  QString::fromLatin1(TRANSACTION_PURCHASE)},
        .tail = QStringLiteral("GROUP BY s.transaction_type, %1").arg(COIN_GROUP)};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int type = c["type"], coin = c["coin"], grams = c["grams"], pieces = c["pieces"],
              missing = c["missing"];
    StockMovements m;
    while (q.next()) {
        const bool sale = q.value(type).toString() == QLatin1String(TRANSACTION_SALE);
        if (q.value(coin).isNull()) {
            (sale ? m.sold_gr : m.purchased_gr) += to_double(q.value(grams));
            continue;
        }
        const QString name = to_text(q.value(coin));
        if (to_int(q.value(missing)) > 0)
            throw DatabaseError(QStringLiteral("Sarrafiye kaleminde adet boş: %1").arg(name));
        (sale ? m.coins_sold : m.coins_purchased).push_back({name, to_int(q.value(pieces))});
    }
    return m;
}

} // namespace

QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants) {
    // One read per instant: the later instants' reads are short, and each sums only its own
    // items, which costs less than one pass that sums every instant for every item.
    QVector<StockMovements> out;
    for (const QDateTime& t : instants)
        out.push_back(movements_after_one(s, t));
    return out;
}

} // namespace report_queries
