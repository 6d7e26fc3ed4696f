/*
 * Builds the conditions for reads of single tables and hands them to shop_scope, which runs them
 * and fills the models. Lookups by a key the user gives go through its scoped selects, while
 * load_product and items_of_sale follow an id held by another row through related_rows.
 * insert_sale_item may read its sale back, so the sale is stored before its items. Only
 * delete_product opens a Transaction here.
 */
#include "database/queries.h"

#include "database/audit_trail.h"
#include "database/shop_scope.h"
#include "database/stock_journal.h"

namespace queries {

namespace {

// Table, alias and columns stay empty: each caller names its row type as the template argument
// instead. `binds` fill the question marks of `where` in order.
shop_scope::Query rows_where(const QString& where, const QVariantList& binds,
                             const QString& tail = {}) {
    return {.table = {}, .alias = {}, .columns = {}, .where = where, .binds = binds, .tail = tail};
}

} // namespace

// ---- products ----

std::optional<Product> find_product_by_id(Session& s, qint64 id) {
    return shop_scope::select_first<Product>(s, rows_where(QStringLiteral("id = ?"), {id}));
}

std::optional<Product> find_product_by_exact_barcode(Session& s, const QString& barcode) {
    // Should two products share a code, the lowest id wins, so the same scan gives the same piece
    // each time.
    return shop_scope::select_first<Product>(s, rows_where(QStringLiteral("barcode = ?"), {barcode},
                                                           QStringLiteral("ORDER BY id LIMIT 1")));
}

std::optional<Product> find_product_by_barcode(Session& s, const QString& barcode) {
    if (std::optional<Product> exact = find_product_by_exact_barcode(s, barcode)) return exact;
    // A code typed by hand in lower case ("kly-10013"), or a scanner sending the wrong case,
    // still finds its piece; an exact match always wins over a case-insensitive one.
    return shop_scope::select_first<Product>(
        s, rows_where(QStringLiteral("LOWER(barcode) = LOWER(?)"), {barcode},
                      QStringLiteral("ORDER BY id LIMIT 1")));
}

std::optional<Product> find_product_by_name(Session& s, const QString& name) {
    return shop_scope::select_first<Product>(
        s, rows_where(QStringLiteral("name = ?"), {name}, QStringLiteral("ORDER BY id LIMIT 1")));
}

QVector<Product> products_of_shop(Session& s) {
    return shop_scope::select_rows<Product>(s, rows_where({}, {}, QStringLiteral("ORDER BY id")));
}

bool barcode_in_use(Session& s, const QString& barcode) {
    return shop_scope::select(s, QStringLiteral("products"), QStringLiteral("id"),
                              QStringLiteral("barcode = ?"), {barcode}, QStringLiteral("LIMIT 1"))
        .next();
}

qint64 insert_product(Session& s, Product& product) {
    return shop_scope::insert_row(s, product);
}

void delete_product(Session& s, qint64 id) {
    // Only a product the active shop can see may go; the foreign key refuses a sold one.
    Transaction t(s);
    // The whole row is read first because the journal entry below needs it after the delete. On
    // MySQL the lock keeps its stock from changing until the commit; SQLite has no FOR UPDATE, so
    // the tail is empty there.
    const std::optional<Product> gone = rows::read_first<Product>(shop_scope::select(
        s, QStringLiteral("products"), rows::select_list<Product>(), QStringLiteral("id = ?"), {id},
        s.is_mysql() ? QStringLiteral("FOR UPDATE") : QString()));
    if (gone) {
        // Audited while the row still exists. If the foreign key refuses the DELETE, the exception
        // leaves before the journal entry and the commit.
        audit_trail::audit_product_delete(s, id);
        s.exec(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
        // A deleted product with 3 in stock is journalled as a change of -3.
        stock_journal::record_stock_change(s, *gone, -gone->stock_quantity, 0,
                                           stock_journal_cause::DELETE);
    }
    t.commit();
}

std::optional<Product> load_product(Session& s, qint64 id) {
    const QVector<Product> found =
        shop_scope::related_rows<Product>(s, rows_where(QStringLiteral("id = ?"), {id}));
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

// ---- sales ----

qint64 insert_sale(Session& s, Sale& sale) {
    // An empty type means a sale, so a buy-back or a return must set its own before the call.
    if (sale.transaction_type.isEmpty())
        sale.transaction_type = transaction_mode_text(TransactionMode::Sale);
    return shop_scope::insert_row(s, sale);
}

qint64 insert_sale_item(Session& s, SaleItem& item) {
    // The item carries its sale's type and date; a caller that leaves them out gets the
    // sale's own rather than the present time.
    if (item.transaction_type.isEmpty() || !item.date.isValid())
        if (const std::optional<Sale> sale = find_sale_by_id(s, item.sale_id)) {
            // Each field is filled on its own: a given type stays when only the date is missing.
            // If no sale is found, the item goes on as it came.
            if (item.transaction_type.isEmpty()) item.transaction_type = sale->transaction_type;
            if (!item.date.isValid()) item.date = sale->date;
        }
    return shop_scope::insert_row(s, item);
}

std::optional<Sale> find_sale_by_id(Session& s, qint64 id) {
    return shop_scope::select_first<Sale>(s, rows_where(QStringLiteral("id = ?"), {id}));
}

QVector<SaleItem> items_of_sale(Session& s, qint64 sale_id) {
    return shop_scope::related_rows<SaleItem>(
        s, rows_where(QStringLiteral("sale_id = ?"), {sale_id}, QStringLiteral("ORDER BY id")));
}

} // namespace queries
