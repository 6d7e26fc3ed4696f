// Stock changes, coin products and the checkout: the writes that move stock.
#include "database/queries.h"

#include "database/audit_trail.h"
#include "database/change_notice.h"
#include "database/checkout_digest.h"
#include "database/checkout_mismatch.h"
#include "database/checkout_payment.h"
#include "database/code_draw.h"
#include "database/scrap_queries.h"
#include "database/shop_scope.h"
#include "database/snapshot_queries.h"
#include "database/stock_journal.h"
#include "database/stock_queries.h"
#include "database/write_once.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace queries {

namespace {

bool counts_stock(const QString& barcode) {
    return !barcode.startsWith(QLatin1String("MAN-"));
}

[[noreturn]] void throw_missing(qint64 product_id, const QString& name) {
    const QString who =
        name.isEmpty() ? QStringLiteral("#%1").arg(product_id) : QStringLiteral("\"%1\"").arg(name);
    throw DatabaseError(
        QStringLiteral("Ürün bulunamadı (silinmiş olabilir): %1. İşlem kaydedilmedi.").arg(who));
}

// The stock read under a row lock: MySQL locks the row, SQLite's write transaction (BEGIN
// IMMEDIATE) already holds the database lock. Throws when the product is gone.
int locked_stock(Session& s, qint64 product_id, const QString& name) {
    QSqlQuery q = shop_scope::select(
        s, QStringLiteral("products"), QStringLiteral("stock_quantity"), QStringLiteral("id = ?"),
        {product_id}, s.is_mysql() ? QStringLiteral("FOR UPDATE") : QString());
    if (!q.next()) throw_missing(product_id, name);
    return q.value(0).isNull() ? 0 : q.value(0).toInt();
}

int take_stock_locked(Session& s, qint64 product_id, int quantity, const QString& name) {
    const int old_stock = locked_stock(s, product_id, name);
    s.exec(QStringLiteral("UPDATE products SET stock_quantity = COALESCE(stock_quantity, 0) - ? "
                          "WHERE id = ?"),
           {quantity, product_id});
    return old_stock;
}

void add_purchased_stock_locked(Session& s, qint64 product_id, int quantity, const QString& name) {
    locked_stock(s, product_id, name);
    s.exec(QStringLiteral("UPDATE products SET stock_quantity = CASE WHEN stock_quantity IS NULL "
                          "OR stock_quantity < 0 THEN 0 ELSE stock_quantity END + ? WHERE id = ?"),
           {quantity, product_id});
}

// Bound values per statement stay far below SQLite's and MySQL's limits.
constexpr qsizetype LOCK_CHUNK = 200;

// The shop's products of `ids` in id order, with `tail` after the order.
QSqlQuery select_ids(Session& s, const QVector<qint64>& ids, const QString& columns,
                     const QString& tail) {
    QStringList marks;
    QVariantList binds;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    return shop_scope::select(s, QStringLiteral("products"), columns,
                              QStringLiteral("id IN (%1)").arg(marks.join(QStringLiteral(", "))),
                              binds, QStringLiteral("ORDER BY id") + tail);
}
constexpr qsizetype ITEM_CHUNK = 150;
// Qt's SQLite driver looks up each bound value's name by walking all of the statement's, so a
// statement's binding costs the square of its values: SQLite's item inserts stay short.
constexpr qsizetype SQLITE_ITEM_CHUNK = 25;

void apply_stock_batch(Session& s, bool purchase, const QStringList& cases,
                       const QVariantList& case_binds, const QStringList& in_marks,
                       const QVariantList& in_binds) {
    if (cases.isEmpty()) return;
    const QString delta = QStringLiteral("CASE id %1 ELSE 0 END").arg(cases.join(QLatin1Char(' ')));
    const QString base = purchase ? QStringLiteral("CASE WHEN stock_quantity IS NULL OR "
                                                   "stock_quantity < 0 THEN 0 ELSE "
                                                   "stock_quantity END + ")
                                  : QStringLiteral("COALESCE(stock_quantity, 0) - ");
    s.exec(QStringLiteral("UPDATE products SET stock_quantity = %1%2 WHERE id IN (%3)")
               .arg(base, delta, in_marks.join(QStringLiteral(", "))),
           case_binds + in_binds);
}

} // namespace

int take_stock(Session& s, qint64 product_id, int quantity) {
    Transaction t(s);
    const int old_stock = take_stock_locked(s, product_id, quantity, {});
    t.commit();
    return old_stock;
}

void add_purchased_stock(Session& s, qint64 product_id, int quantity) {
    Transaction t(s);
    add_purchased_stock_locked(s, product_id, quantity, {});
    t.commit();
}

Product create_coin_product(Session& s, const QString& coin_name, int shop_id) {
    Transaction t(s);
    const SarrafiyeCoin* coin = find_sarrafiye(coin_name);
    Product p = coin_product_row(coin_name, draw_unused_code(s, QStringLiteral("SAR-"), 1000, 9999,
                                                             coin ? coin->fixed_code : QString()));
    p.shop_id = shop_id;
    insert_product(s, p);
    audit_trail::audit_product_added(s, QLatin1String(audit_kind::PRODUCT_ADD), p);
    t.commit();
    return p;
}

Product find_or_create_coin_product(Session& s, const QString& key, const QString& coin_name,
                                    int shop_id) {
    // The usual case reads only; the key is stored when a product is created.
    std::optional<Product> product = find_product_by_name(s, coin_name);
    if (product) return *product;
    OnceOptions options;
    options.tables = {QStringLiteral("products")};
    const OnceResult stored = run_exactly_once(
        s, key, QStringLiteral("coin_product"), shop_id,
        QStringLiteral("Connection lost in sarrafiye (attempt {attempt}), retrying..."),
        [&](int) {
            // Another counter may have created it meanwhile.
            product = find_product_by_name(s, coin_name);
            if (!product) product = create_coin_product(s, coin_name, shop_id);
            return OnceResult{product->id, {}};
        },
        options);
    if (stored.stored_earlier) product = find_product_by_id(s, stored.row_id);
    if (!product) throw_missing(stored.row_id, coin_name);
    return *product;
}

namespace {

QSet<QString> checkout_tables() {
    return {QStringLiteral("products"),
            QStringLiteral("sales"),
            QStringLiteral("sale_items"),
            QStringLiteral("sale_snapshots"),
            QStringLiteral("sale_snapshot_lines"),
            QStringLiteral("sale_snapshot_rates"),
            QStringLiteral("scrap_gold_movements")};
}

// A checkout on account moves its customer's balance too; one found by its key may have.
QSet<QString> with_customer_tables(QSet<QString> tables) {
    tables << QStringLiteral("customers") << QStringLiteral("customer_transactions");
    return tables;
}

} // namespace

std::optional<OnceResult> find_checkout_once(Session& s, const QString& key) {
    std::optional<OnceResult> found = find_operation_key(s, key);
    if (found) ChangeNotifier::publish(with_customer_tables(checkout_tables()));
    return found;
}

CheckoutResult record_checkout_once(Session& s, const QString& key, TransactionMode mode,
                                    int shop_id, double total_amount_tl,
                                    const QVector<CheckoutLine>& lines,
                                    const PriceSnapshot* snapshot, bool may_be_stored) {
    CheckoutResult result;
    OnceOptions options;
    options.digest = checkout_digest(lines, total_amount_tl);
    options.may_be_stored = may_be_stored;
    options.tables = checkout_tables();
    if (snapshot && snapshot->checkout.payment_method == QLatin1String(PAYMENT_ACCOUNT))
        options.tables = with_customer_tables(options.tables);
    const OnceResult stored = run_exactly_once(
        s, key, QStringLiteral("checkout"), shop_id,
        QStringLiteral("Connection lost in checkout (attempt {attempt}), retrying..."),
        [&](int) {
            result = record_checkout(s, mode, shop_id, total_amount_tl, lines, snapshot);
            return OnceResult{result.sale_id, result.short_stock_names.join(QLatin1Char('\n'))};
        },
        options);
    if (!stored.stored_earlier) return result;
    if (stored.digest != options.digest) throw CheckoutMismatch(stored.row_id);
    CheckoutResult earlier;
    earlier.sale_id = stored.row_id;
    if (!stored.note.isEmpty()) earlier.short_stock_names = stored.note.split(QLatin1Char('\n'));
    earlier.stored_earlier = true;
    return earlier;
}

CheckoutResult record_checkout(Session& s, TransactionMode mode, int shop_id,
                               double total_amount_tl, const QVector<CheckoutLine>& lines,
                               const PriceSnapshot* snapshot) {
    const bool purchase = mode == TransactionMode::Purchase;
    // Zero or fewer pieces would store a line that moves stock the wrong way or not at all.
    for (const CheckoutLine& line : lines)
        if (line.quantity < 1)
            throw DatabaseError(QStringLiteral("\"%1\" için adet %2 olamaz: adet en az 1 "
                                               "olmalıdır. İşlem kaydedilmedi.")
                                    .arg(line.name)
                                    .arg(line.quantity));

    CheckoutResult result;
    Transaction t(s);

    // Every product row is locked before anything is written, in one statement and in id
    // order: two carts listing the same pieces in different orders cannot deadlock, and a
    // checkout that waits for another counter gets its sale id after that one committed, so
    // sale ids follow the order in which stock changes were applied.
    QVector<qint64> ids;
    for (const CheckoutLine& line : lines)
        ids << line.product_id;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QHash<qint64, int> stock; // read under the lock
    // A buy-back also reads what its scrap needs, in the same statement: no read comes between
    // the writes below.
    QHash<qint64, Product> bought;
    const QString columns =
        purchase ? QStringLiteral("id, stock_quantity, ") + scrap_queries::PIECE_COLUMNS
                 : QStringLiteral("id, stock_quantity");
    for (qsizetype from = 0; from < ids.size(); from += LOCK_CHUNK) {
        QSqlQuery q = select_ids(s, ids.mid(from, LOCK_CHUNK), columns,
                                 s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString());
        while (q.next()) {
            stock[q.value(0).toLongLong()] = q.value(1).isNull() ? 0 : q.value(1).toInt();
            if (purchase) bought.insert(q.value(0).toLongLong(), scrap_queries::piece_of(q, 2));
        }
    }
    const QHash<qint64, int> stock_before = stock;
    for (const CheckoutLine& line : lines)
        if (!stock.contains(line.product_id)) throw_missing(line.product_id, line.name);

    Sale sale;
    sale.shop_id = shop_id;
    sale.transaction_type = transaction_mode_text(mode);
    sale.total_amount_tl = total_amount_tl;
    result.sale_id = insert_sale(s, sale);

    // The short-stock list follows the locked values line by line, in cart order.
    QHash<qint64, int> lines_of;
    for (const CheckoutLine& line : lines) {
        if (!counts_stock(line.barcode)) continue;
        ++lines_of[line.product_id];
        int& st = stock[line.product_id];
        if (purchase) {
            st = std::max(st, 0) + line.quantity;
        } else {
            if (st < line.quantity) result.short_stock_names << line.name;
            st -= line.quantity;
        }
    }

    // The stock changes stay relative in SQL. A product on one line (the counter's case) is
    // changed by one batched statement; one listed twice gets its lines applied one by one,
    // since the purchase floor does not add up across lines.
    QStringList cases;
    QVariantList case_binds;
    QStringList in_marks;
    QVariantList in_binds;
    QVector<qint64> batched;
    QHash<qsizetype, int> resulting_of_line; // lines applied one by one: the count after each
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const CheckoutLine& line = lines[n];
        if (!counts_stock(line.barcode)) continue;
        if (lines_of.value(line.product_id) > 1) {
            if (purchase)
                add_purchased_stock_locked(s, line.product_id, line.quantity, line.name);
            else
                take_stock_locked(s, line.product_id, line.quantity, line.name);
            resulting_of_line[n] = locked_stock(s, line.product_id, line.name);
            continue;
        }
        batched << line.product_id;
        cases << QStringLiteral("WHEN ? THEN ?");
        case_binds << line.product_id << line.quantity;
        in_marks << QStringLiteral("?");
        in_binds << line.product_id;
        if (cases.size() == LOCK_CHUNK) {
            apply_stock_batch(s, purchase, cases, case_binds, in_marks, in_binds);
            cases.clear();
            case_binds.clear();
            in_marks.clear();
            in_binds.clear();
        }
    }
    apply_stock_batch(s, purchase, cases, case_binds, in_marks, in_binds);

    // The journal's counts are read back after the relative updates, still under the lock, so
    // they are the ones stored even when another counter sold the same piece just before.
    const char* cause = purchase ? stock_journal_cause::PURCHASE : stock_journal_cause::SALE;
    QMap<qint64, int> batched_before;
    for (qint64 id : batched)
        batched_before.insert(id, stock_before.value(id));
    stock_journal::record_changes_from_stock(s, batched_before, cause, result.sale_id);
    // A product on several lines: one row per line, each with the count it left.
    QVector<StockJournalEntry> journal;
    QHash<qint64, int> count_before = stock_before;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (!resulting_of_line.contains(n)) continue;
        const CheckoutLine& line = lines[n];
        const int after = resulting_of_line.value(n);
        int& before = count_before[line.product_id];
        // The row is locked: what the journal keeps of it cannot change meanwhile.
        const std::optional<Product> product = find_product_by_id(s, line.product_id);
        if (!product) throw_missing(line.product_id, line.name);
        journal << stock_journal::entry_of(*product, after - before, after, cause, result.sale_id);
        before = after;
    }
    stock_journal::record_stock_changes(s, journal);

    const qsizetype item_chunk = s.is_mysql() ? ITEM_CHUNK : SQLITE_ITEM_CHUNK;
    for (qsizetype from = 0; from < lines.size(); from += item_chunk) {
        QVector<SaleItem> items;
        for (const CheckoutLine& line : lines.mid(from, item_chunk)) {
            SaleItem item; // shop_id left unset: the stamp gives it the active shop
            item.sale_id = result.sale_id;
            item.product_id = line.product_id;
            item.snapshot_price_per_unit = line.unit_price;
            // What the shop pays at a buy-back is a cost, not a profit.
            item.profit_per_unit = purchase ? 0.0 : line.profit_per_unit;
            item.quantity = line.quantity;
            item.transaction_type = sale.transaction_type;
            item.date = sale.date; // as stored: the insert filled it in
            items.push_back(item);
        }
        shop_scope::insert_row_batch(s, items);
    }
    if (snapshot) {
        insert_price_snapshot(s, sale, *snapshot);
        settle_checkout_payment(s, sale, snapshot->checkout);
    }
    if (purchase)
        scrap_queries::record_buyback_scrap(s, sale.shop_id, result.sale_id, lines, bought, stock);
    audit_trail::audit_checkout(s, sale, lines.size(), stock_before, stock);
    t.commit();
    return result;
}

} // namespace queries
