/*
 * Lists a shop's products and makes the stock page's changes to them. A new piece or a coin
 * correction writes the product, its audit entry and its journal row inside one transaction, so
 * that none is stored without the others. The product row comes first, because the audit and the
 * journal need its id and its resulting count. insert_stock_product_once runs insert_stock_product
 * as the body of run_exactly_once, so a repeated save can return the piece already stored.
 */
#include "database/stock_queries.h"

#include "database/audit_trail.h"
#include "database/code_draw.h"
#include "database/queries.h"
#include "database/shop_scope.h"
#include "database/stock_journal.h"
#include "database/write_once.h"
#include "models/sarrafiye_catalogue.h"

namespace queries {

// Products read with these columns are partial: other fields are not loaded, so such an object
// should not be written back as a whole row.
QStringList stock_list_columns() {
    return {QStringLiteral("id"),          QStringLiteral("shop_id"),
            QStringLiteral("barcode"),     QStringLiteral("name"),
            QStringLiteral("category"),    QStringLiteral("weight_gr"),
            QStringLiteral("base_purity"), QStringLiteral("stock_quantity")};
}

QVector<Product> stock_list_of_shop(Session& s) {
    // Only what the list shows: the search re-reads the whole list at every keystroke.
    return rows::read_all<Product>(shop_scope::select(
        s, QStringLiteral("products"), stock_list_columns().join(QStringLiteral(", ")), {}, {},
        QStringLiteral("ORDER BY id")));
}

bool delete_product_by_barcode(Session& s, const QString& barcode) {
    Transaction t(s);
    const std::optional<Product> product = find_product_by_exact_barcode(s, barcode);
    if (!product) return false;
    delete_product(s, product->id);
    t.commit();
    return true;
}

// Stock starts at 0 because correct_coin_stock then adds the whole difference to the new row.
Product coin_product_row(const QString& coin_name, const QString& barcode) {
    Product p;
    p.barcode = barcode;
    p.name = coin_name;
    p.category = QString::fromUtf8(SARRAFIYE_CATEGORY);
    p.weight_gr = 1.0;
    p.base_purity = 0.916;
    p.stock_quantity = 0;
    return p;
}

// With two products of the coin holding 3 and 4 and a new total of 5, the difference is -2: the
// first goes to 1 and the second stays at 4.
CoinCorrection correct_coin_stock(Session& s, const QString& coin_name, int new_total) {
    CoinCorrection out;
    Transaction t(s);
    // MySQL locks the rows; SQLite's write transaction (BEGIN IMMEDIATE) holds the database.
    shop_scope::Query q;
    q.where = QStringLiteral("name = ? AND category = ?");
    q.binds = {coin_name, QString::fromUtf8(SARRAFIYE_CATEGORY)};
    q.tail =
        QStringLiteral("ORDER BY id") + (s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString());
    const QVector<Product> coins = shop_scope::select_rows<Product>(s, q);
    for (const Product& p : coins)
        out.stored_total += p.stock_quantity;
    const int difference = new_total - out.stored_total;
    // Also the way out for a coin without a product and a new total of 0: no empty product is
    // made. stored_total is filled in even then.
    if (difference == 0) return out;

    if (coins.isEmpty()) {
        Product p =
            coin_product_row(coin_name, draw_unused_code(s, QStringLiteral("SAR-"), 1000, 9999));
        insert_product(s, p);
        out.product_id = p.id;
        out.barcode = p.barcode;
        out.created = true;
    } else {
        out.product_id = coins.first().id;
        out.barcode = coins.first().barcode;
    }
    // The row was read within the shop above; the change itself stays relative.
    s.exec(QStringLiteral("UPDATE products SET stock_quantity = COALESCE(stock_quantity, 0) + ? "
                          "WHERE id = ?"),
           {difference, out.product_id});
    audit_trail::audit_coin_correction(s, out.product_id, out.barcode, coin_name, out.stored_total,
                                       new_total);
    // Read again after the relative update, so the journal gets this one product's resulting count
    // (1 in the example above), not the coin's total.
    const std::optional<Product> corrected = find_product_by_id(s, out.product_id);
    if (!corrected)
        throw DatabaseError(QStringLiteral("Sarrafiye ürünü bulunamadı: %1").arg(coin_name));
    stock_journal::record_stock_change(s, *corrected, difference, corrected->stock_quantity,
                                       stock_journal_cause::CORRECTION);
    t.commit();
    out.changed = true;
    return out;
}

// Nothing reserves the code; insert_stock_product checks it again when the piece is saved.
QString draw_stock_barcode(Session& s, const QString& prefix) {
    return draw_unused_code(s, prefix + QLatin1Char('-'), 10000, 99999);
}

qint64 insert_stock_product(Session& s, Product& product) {
    Transaction t(s);
    if (barcode_in_use(s, product.barcode))
        throw DatabaseError(
            QStringLiteral("%1 barkodu bu dükkanda zaten kullanımda; yeni barkod çekildi.")
                .arg(product.barcode),
            QString::fromLatin1(BARCODE_IN_USE));
    insert_product(s, product);
    audit_trail::audit_product_added(s, QLatin1String(audit_kind::STOCK_ENTRY), product);
    // The whole initial stock is the change: a piece entered with 3 has change 3 and resulting
    // quantity 3.
    stock_journal::record_stock_change(s, product, product.stock_quantity, product.stock_quantity,
                                       stock_journal_cause::ENTRY);
    t.commit();
    return product.id;
}

qint64 insert_stock_product_once(Session& s, const QString& key, Product& product,
                                 bool may_be_stored) {
    // The insert fills in fields such as the id, so each attempt starts again from this untouched
    // copy and carries nothing over from one that was rolled back.
    const Product form = product;
    OnceOptions options;
    options.may_be_stored = may_be_stored;
    options.tables = {QStringLiteral("products")};
    const OnceResult stored = run_exactly_once(
        s, key, QStringLiteral("stock_entry"), s.shop_id(),
        QStringLiteral("Connection lost in save_product (attempt {attempt}), retrying..."),
        [&](int) {
            product = form;
            return OnceResult{insert_stock_product(s, product), {}};
        },
        options);
    // The caller's product is replaced by the row stored earlier. If that row has since gone,
    // `product` stays as it is and the stored id is still returned.
    if (stored.stored_earlier) {
        if (const std::optional<Product> earlier = find_product_by_id(s, stored.row_id))
            product = *earlier;
    }
    return stored.row_id;
}

} // namespace queries
