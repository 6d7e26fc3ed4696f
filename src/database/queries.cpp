#include "database/queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"

namespace queries {

namespace {

const QString PRODUCT_COLUMNS = QStringLiteral(
    "id, shop_id, barcode, name, category, weight_gr, base_purity, labor_milyem, image_path, "
    "stock_quantity, created_at");
const QString SALE_COLUMNS = QStringLiteral("id, shop_id, transaction_type, date, total_amount_tl");
const QString ITEM_COLUMNS = QStringLiteral(
    "id, shop_id, sale_id, product_id, snapshot_price_per_unit, profit_per_unit, quantity");

Product product_from(const QSqlQuery& q) {
    using namespace sql_values;
    Product p;
    p.id = q.value(0).toLongLong();
    p.shop_id = to_int(q.value(1));
    p.barcode = to_text(q.value(2));
    p.name = to_text(q.value(3));
    p.category = to_text(q.value(4));
    p.weight_gr = to_double(q.value(5));
    p.base_purity = to_double(q.value(6));
    p.labor_milyem = to_double(q.value(7));
    p.image_path = to_text(q.value(8));
    p.stock_quantity = to_int(q.value(9));
    p.created_at = to_datetime(q.value(10));
    return p;
}

Sale sale_from(const QSqlQuery& q) {
    using namespace sql_values;
    Sale s;
    s.id = q.value(0).toLongLong();
    s.shop_id = to_int(q.value(1));
    s.transaction_type = to_text(q.value(2));
    s.date = to_datetime(q.value(3));
    s.total_amount_tl = to_double(q.value(4));
    return s;
}

SaleItem item_from(const QSqlQuery& q) {
    using namespace sql_values;
    SaleItem i;
    i.id = q.value(0).toLongLong();
    i.shop_id = to_int(q.value(1));
    i.sale_id = q.value(2).toLongLong();
    i.product_id = q.value(3).toLongLong();
    i.snapshot_price_per_unit = to_double(q.value(4));
    i.profit_per_unit = to_double(q.value(5));
    i.quantity = to_int(q.value(6));
    return i;
}

std::optional<Product> first_product(QSqlQuery q) {
    if (!q.next()) return std::nullopt;
    return product_from(q);
}

} // namespace

// ---- products ----

std::optional<Product> find_product_by_id(Session& s, qint64 id) {
    return first_product(shop_scope::select(s, QStringLiteral("products"), PRODUCT_COLUMNS,
                                            QStringLiteral("id = ?"), {id}));
}

std::optional<Product> find_product_by_barcode(Session& s, const QString& barcode, int shop_id) {
    return first_product(shop_scope::select(s, QStringLiteral("products"), PRODUCT_COLUMNS,
                                            QStringLiteral("barcode = ? AND shop_id = ?"),
                                            {barcode, shop_id},
                                            QStringLiteral("ORDER BY id LIMIT 1")));
}

std::optional<Product> find_product_by_name(Session& s, const QString& name, int shop_id) {
    return first_product(shop_scope::select(
        s, QStringLiteral("products"), PRODUCT_COLUMNS, QStringLiteral("name = ? AND shop_id = ?"),
        {name, shop_id}, QStringLiteral("ORDER BY id LIMIT 1")));
}

QVector<Product> products_of_shop(Session& s, int shop_id) {
    QSqlQuery q =
        shop_scope::select(s, QStringLiteral("products"), PRODUCT_COLUMNS,
                           QStringLiteral("shop_id = ?"), {shop_id}, QStringLiteral("ORDER BY id"));
    QVector<Product> out;
    while (q.next())
        out.push_back(product_from(q));
    return out;
}

bool barcode_in_use(Session& s, const QString& barcode, int shop_id) {
    QSqlQuery q = shop_scope::select(s, QStringLiteral("products"), QStringLiteral("id"),
                                     QStringLiteral("barcode = ? AND shop_id = ?"),
                                     {barcode, shop_id}, QStringLiteral("LIMIT 1"));
    return q.next();
}

qint64 insert_product(Session& s, Product& product) {
    using namespace sql_values;
    if (!product.created_at.isValid()) product.created_at = now();
    const QStringList columns = {QStringLiteral("shop_id"),        QStringLiteral("barcode"),
                                 QStringLiteral("name"),           QStringLiteral("category"),
                                 QStringLiteral("weight_gr"),      QStringLiteral("base_purity"),
                                 QStringLiteral("labor_milyem"),   QStringLiteral("image_path"),
                                 QStringLiteral("stock_quantity"), QStringLiteral("created_at")};
    QVariantList values = {product.shop_id,
                           product.barcode.isNull() ? QString(QLatin1String("")) : product.barcode,
                           product.name.isNull() ? QString(QLatin1String("")) : product.name,
                           text_or_null(product.category),
                           product.weight_gr,
                           product.base_purity,
                           product.labor_milyem,
                           text_or_null(product.image_path),
                           product.stock_quantity,
                           from_datetime(product.created_at, s.is_mysql())};
    product.id = shop_scope::insert(s, QStringLiteral("products"), columns, values);
    product.shop_id = values[0].toInt();
    return product.id;
}

void delete_product(Session& s, qint64 id) {
    // Only a product the active shop can see may go; the foreign key refuses a sold one.
    s.exec(QStringLiteral("DELETE FROM products WHERE id = ? AND shop_id = ?"),
           {id, db_manager.current_shop_id()});
}

std::optional<Product> load_product(Session& s, qint64 id) {
    return first_product(shop_scope::select_related(s, QStringLiteral("products"), PRODUCT_COLUMNS,
                                                    QStringLiteral("id = ?"), {id}));
}

// ---- sales ----

qint64 insert_sale(Session& s, Sale& sale) {
    using namespace sql_values;
    if (sale.transaction_type.isEmpty())
        sale.transaction_type = QString::fromLatin1(TRANSACTION_SALE);
    if (!sale.date.isValid()) sale.date = now();
    const QStringList columns = {QStringLiteral("shop_id"), QStringLiteral("transaction_type"),
                                 QStringLiteral("date"), QStringLiteral("total_amount_tl")};
    QVariantList values = {sale.shop_id, sale.transaction_type,
                           from_datetime(sale.date, s.is_mysql()), sale.total_amount_tl};
    sale.id = shop_scope::insert(s, QStringLiteral("sales"), columns, values);
    sale.shop_id = values[0].toInt();
    return sale.id;
}

qint64 insert_sale_item(Session& s, SaleItem& item) {
    const QStringList columns = {
        QStringLiteral("shop_id"),         QStringLiteral("sale_id"),
        QStringLiteral("product_id"),      QStringLiteral("snapshot_price_per_unit"),
        QStringLiteral("profit_per_unit"), QStringLiteral("quantity")};
    QVariantList values = {item.shop_id,         item.sale_id,
                           item.product_id,      item.snapshot_price_per_unit,
                           item.profit_per_unit, item.quantity};
    item.id = shop_scope::insert(s, QStringLiteral("sale_items"), columns, values);
    item.shop_id = values[0].toInt();
    return item.id;
}

std::optional<Sale> find_sale_by_id(Session& s, qint64 id) {
    QSqlQuery q = shop_scope::select(s, QStringLiteral("sales"), SALE_COLUMNS,
                                     QStringLiteral("id = ?"), {id});
    if (!q.next()) return std::nullopt;
    return sale_from(q);
}

QVector<SaleItem> items_of_sale(Session& s, qint64 sale_id) {
    QSqlQuery q = shop_scope::select_related(s, QStringLiteral("sale_items"), ITEM_COLUMNS,
                                             QStringLiteral("sale_id = ?"), {sale_id},
                                             QStringLiteral("ORDER BY id"));
    QVector<SaleItem> out;
    while (q.next())
        out.push_back(item_from(q));
    return out;
}

} // namespace queries
