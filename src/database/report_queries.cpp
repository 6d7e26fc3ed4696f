#include "database/report_queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "models/product.h"
#include "models/sale.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>

namespace report_queries {

namespace {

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

} // namespace report_queries
