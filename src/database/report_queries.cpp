#include "database/report_queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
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

// From a sale to its items. Products are not joined: the reports read the shop's products
// once and look them up by id, which costs far less than a join row per item, and an item
// whose product is not among them (another shop's, or gone) is left out as the join would.
const QVector<shop_scope::Join>& items_join() {
    static const QVector<shop_scope::Join> joins = {
        {QStringLiteral("sale_items"), QStringLiteral("i"), QStringLiteral("i.sale_id = s.id")}};
    return joins;
}

// Result columns by name, looked up once per query.
struct Columns {
    explicit Columns(const QSqlQuery& q) : record(q.record()) {}
    int operator[](const char* name) const { return record.indexOf(QLatin1String(name)); }
    QSqlRecord record;
};

// The active shop's products that satisfy `where` (may be empty), by id, with only what the
// reports show or sum: name, category and weight.
QHash<qint64, Product> products_by_id(Session& s, const QString& where = {}) {
    QHash<qint64, Product> out;
    const QString columns =
        QStringLiteral("id, name, category, %1 AS weight_gr")
            .arg(sql_values::as_text(QStringLiteral("weight_gr"), s.is_mysql()));
    for (Product& p :
         rows::read_all<Product>(shop_scope::select(s, QStringLiteral("products"), columns, where)))
        out.insert(p.id, std::move(p));
    return out;
}

} // namespace

QVector<ReportLine> report_lines(Session& s, TransactionMode mode, const QDateTime& first,
                                 const QDateTime& last, bool returns) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    QDateTime after_last = last;
    after_last.setTime(QTime(last.time().hour(), last.time().minute(), last.time().second()));
    after_last = after_last.addSecs(1);
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        .columns = QStringLiteral("i.id AS item_id, s.id AS sale_id, %1 AS sale_date, "
                                  "i.product_id AS product_id, "
                                  "i.quantity AS quantity, %2 AS price, %3 AS profit_unit")
                       .arg(as_text(QStringLiteral("s.date"), mysql),
                            as_text(QStringLiteral("i.snapshot_price_per_unit"), mysql),
                            as_text(QStringLiteral("i.profit_per_unit"), mysql)),
        .joins = items_join(),
        .where = QStringLiteral("s.transaction_type = ? AND s.date >= ? AND s.date < ?"),
        .binds = {returns ? return_type_text(mode) : transaction_mode_text(mode),
                  from_datetime(first, mysql), from_datetime(after_last, mysql)},
        // Newest first, then the later sale and the later item: the paged reads' order.
        .tail = QStringLiteral("ORDER BY s.date DESC, s.id DESC, i.id DESC")};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int item = c["item_id"], sale = c["sale_id"], date = c["sale_date"],
              product = c["product_id"], quantity = c["quantity"], price = c["price"],
              profit = c["profit_unit"];
    QVector<ReportLine> out;
    if (q.size() > 0) out.reserve(q.size()); // known on MySQL, which holds the whole result
    QVector<qint64> product_ids;
    // The items of one sale come together and share its date: read once, shared by them.
    QString date_read;
    QDateTime date_value;
    while (q.next()) {
        const QVariant d = q.value(date);
        if (d.isNull()) {
            date_read = QString();
            date_value = QDateTime();
        } else if (QString text = d.toString(); date_read.isNull() || text != date_read) {
            date_value = to_datetime(d);
            date_read = std::move(text);
        }
        ReportLine l;
        l.item_id = q.value(item).toLongLong();
        l.sale_id = q.value(sale).toLongLong();
        l.date = date_value;
        l.quantity = to_int(q.value(quantity));
        l.price = to_double(q.value(price));
        l.profit_unit = to_double(q.value(profit));
        l.is_return = returns;
        out.push_back(std::move(l));
        product_ids.push_back(q.value(product).toLongLong());
    }
    // Names, categories and weights are the products' present ones: read once per product
    // and shared by its lines, rather than converted again for every line. Read after the
    // lines, so a piece made at the counter while the report runs is there with its sale.
    const QHash<qint64, Product> products = products_by_id(s);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto p = products.constFind(product_ids[i]);
        if (p == products.cend()) continue; // another shop's, or deleted since its line was read
        if (kept != i) out[kept] = std::move(out[i]);
        ReportLine& l = out[kept++];
        l.product_id = p->id;
        l.product_name = p->name;
        l.category = p->category;
        l.weight_gr = p->weight_gr;
    }
    out.resize(kept);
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
                       "SUM(COALESCE(p.stock_quantity, 0)) AS pieces, "
                       "SUM(CASE WHEN p.stock_quantity IS NULL THEN 1 ELSE 0 END) AS missing")
                       .arg(COIN_GROUP),
        .where = QStringLiteral("p.category IS NOT NULL"),
        .tail = QStringLiteral("GROUP BY %1").arg(COIN_GROUP)};
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int coin = c["coin"], grams = c["grams"], pieces = c["pieces"], missing = c["missing"];
    StockHoldings h;
    while (q.next()) {
        if (q.value(coin).isNull()) {
            h.grams += to_double(q.value(grams));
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

namespace {

// The items after t summed per transaction type and product, then per coin name or as the
// grams of worked pieces through `products` (the shop's products with a category).
StockMovements movements_after_one(Session& s, const QHash<qint64, Product>& products,
                                   const QDateTime& t, const std::optional<qint64>& last_sale) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        // Whole numbers as such: MariaDB's SUM would give a DECIMAL, which the driver reads
        // through text.
        .columns = QStringLiteral("s.transaction_type AS type, i.product_id AS product_id, "
                                  "CAST(SUM(i.quantity) AS SIGNED INTEGER) AS pieces, "
                                  "COUNT(*) - COUNT(i.quantity) AS missing"),
        .joins = items_join(),
        // Without statistics SQLite takes the equality on the items' shop for the most
        // selective term and walks all of the shop's items; the hint that the date keeps few
        // sales makes it start from the sales index, so the read grows with the period and
        // not with the shop's whole history.
        .where = QStringLiteral("%1 AND s.transaction_type IN (?, ?)")
                     .arg(mysql ? QStringLiteral("s.date > ?")
                                : QStringLiteral("likelihood(s.date > ?, 0.05)")) +
                 (last_sale ? QStringLiteral(" AND s.id <= ?") : QString()),
        .binds = {from_datetime(t, mysql), transaction_mode_text(TransactionMode::Sale),
                  transaction_mode_text(TransactionMode::Purchase)},
        // MariaDB would sort the groups for GROUP BY; their order does not matter here.
        .tail = QStringLiteral("GROUP BY s.transaction_type, i.product_id") +
                (mysql ? QStringLiteral(" ORDER BY NULL") : QString())};
    if (last_sale) query.binds << *last_sale;
    QSqlQuery q = shop_scope::select(s, query);
    const Columns c(q);
    const int type = c["type"], product = c["product_id"], pieces = c["pieces"],
              missing = c["missing"];
    StockMovements m;
    QMap<QString, int> sold, purchased;
    while (q.next()) {
        const auto p = products.constFind(q.value(product).toLongLong());
        if (p == products.cend()) continue; // no category, another shop's, or gone
        const bool sale =
            transaction_mode_from_text(q.value(type).toString()) == TransactionMode::Sale;
        if (p->category != QLatin1String(SARRAFIYE_CATEGORY)) {
            (sale ? m.sold_gr : m.purchased_gr) += p->weight_gr * to_int(q.value(pieces));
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
    return m;
}

} // namespace

QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants) {
    // One read per instant: the later instants' reads are short, and each sums only its own
    // items, which costs less than one pass that sums every instant for every item. The
    // products are read once for all of them.
    const QHash<qint64, Product> products =
        products_by_id(s, QStringLiteral("category IS NOT NULL"));
    // The sales that the journal covers are counted through it, with the changes no sale
    // makes (entries, corrections, deletions, returns); the older ones the old way.
    const std::optional<qint64> last_sale = stock_journal::last_sale_before_journal(s);
    QVector<StockMovements> out;
    for (const QDateTime& t : instants) {
        StockMovements m = last_sale && *last_sale <= 0
                               ? StockMovements{}
                               : movements_after_one(s, products, t, last_sale);
        stock_journal::add_changes_after(s, t, m);
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace report_queries
