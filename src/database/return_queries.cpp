/*
 * Turns a request to give back pieces of a stored sale or buy-back into a new transaction linked
 * to the old one. What can still be returned is worked out from the rows each time: the pieces on
 * the original's items less those on the items of the returns linked to it, by product. The
 * recording path locks the original, checks the request against those sums, then writes the new
 * sale row first, because the link, items, journal, scrap and receipt all carry its id. Everything
 * is written in one database transaction, and the last function wraps that whole path so it can be
 * retried.
 */
#include "database/return_queries.h"

#include "database/audit_trail.h"
#include "database/checkout_payment.h"
#include "database/queries.h"
#include "database/scrap_queries.h"
#include "database/shop_scope.h"
#include "database/snapshot_queries.h"
#include "database/stock_journal.h"
#include "models/sale_item.h"
#include "models/sale_return.h"

#include <QMap>
#include <algorithm>

namespace return_queries {

namespace {

// The customers' two tables too: a return of a checkout on account moves its customer's
// balance back.
QSet<QString> return_tables() {
    return {QStringLiteral("products"),
            QStringLiteral("sales"),
            QStringLiteral("sale_items"),
            QStringLiteral("sale_snapshots"),
            QStringLiteral("sale_snapshot_lines"),
            QStringLiteral("sale_snapshot_rates"),
            QStringLiteral("stock_journal"),
            QStringLiteral("scrap_gold_movements"),
            QStringLiteral("customers"),
            QStringLiteral("customer_transactions")};
}

// The pieces of each product already returned from the sale.
QHash<qint64, int> returned_before(Session& s, qint64 sale_id) {
    // Starts from the items of the returns and reaches the original through the link row, so
    // several returns of one sale add up: 2 pieces in one and 1 in another give 3. A product never
    // returned has no entry, and callers read it with value(), which gives 0.
    shop_scope::Query q{.table = QStringLiteral("sale_items"),
                        .alias = QStringLiteral("i"),
                        .columns =
                            QStringLiteral("i.product_id AS product_id, "
                                           "CAST(SUM(i.quantity) AS SIGNED INTEGER) AS pieces"),
                        .joins = {{QStringLiteral("sale_returns"), QStringLiteral("rr"),
                                   QStringLiteral("rr.return_sale_id = i.sale_id")}},
                        .where = QStringLiteral("rr.returned_sale_id = ?"),
                        .binds = {sale_id},
                        .tail = QStringLiteral("GROUP BY i.product_id")};
    QHash<qint64, int> out;
    QSqlQuery rows = shop_scope::select(s, q);
    while (rows.next())
        out[rows.value(0).toLongLong()] = rows.value(1).toInt();
    return out;
}

// One product's lines on the original merged into one entry, since returns are counted by product
// and not by line.
struct Sold {
    int quantity = 0;
    double unit_price = 0.0;
    double profit_unit = 0.0;
    QString barcode; // "MAN-" pieces never counted stock, so a return leaves it too
};

QHash<qint64, Sold> sold_on(Session& s, qint64 sale_id) {
    QHash<qint64, Sold> out;
    for (const SaleItem& item : queries::items_of_sale(s, sale_id)) {
        // The lookup creates an entry with quantity 0, which marks the product's first line. That
        // line gives the prices, and later lines add only their pieces: lines of 2 and 3 become
        // one entry of 5.
        Sold& sold = out[item.product_id];
        if (sold.quantity == 0) {
            sold.unit_price = item.snapshot_price_per_unit;
            sold.profit_unit = item.profit_per_unit;
        }
        sold.quantity += item.quantity;
    }
    return out;
}

// Used for error texts only, so a product that cannot be loaded still gets a readable label such
// as "#17".
QString name_of(Session& s, qint64 product_id) {
    const std::optional<Product> p = queries::load_product(s, product_id);
    return p ? p->name : QStringLiteral("#%1").arg(product_id);
}

} // namespace

// A product already returned in full stays in the result with 0; with 5 sold and 2 returned it
// shows 3. No lock is taken here, so the numbers can be outdated by the time a return is recorded,
// and record_return works them out again under its lock.
QHash<qint64, int> returnable(Session& s, qint64 sale_id) {
    QHash<qint64, int> out;
    const std::optional<Sale> sale = queries::find_sale_by_id(s, sale_id);
    if (!sale || !transaction_mode_from_text(sale->transaction_type)) return out;
    const QHash<qint64, int> returned = returned_before(s, sale_id);
    const QHash<qint64, Sold> sold = sold_on(s, sale_id);
    for (auto i = sold.cbegin(); i != sold.cend(); ++i)
        out[i.key()] = i.value().quantity - returned.value(i.key());
    return out;
}

qint64 record_return(Session& s, qint64 sale_id, const QVector<ReturnLine>& lines,
                     const QString& reason) {
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw DatabaseError(QStringLiteral("İade nedeni yazılmalıdır. İade kaydedilmedi."));
    if (lines.isEmpty())
        throw DatabaseError(QStringLiteral("İade edilecek kalem yok. İade kaydedilmedi."));
    Transaction t(s);
    // The returned sale's row is the lock every return from it takes first (SQLite's write
    // transaction holds the whole database), so the sums read below stay true until commit.
    shop_scope::Query lock;
    lock.where = QStringLiteral("id = ?");
    lock.binds = {sale_id};
    if (s.is_mysql()) lock.tail = QStringLiteral("FOR UPDATE");
    const std::optional<Sale> original = shop_scope::select_first<Sale>(s, lock);
    // A sale that was not found and one whose type is neither sale nor buy-back both end up
    // without a mode, and so get the same refusal.
    const std::optional<TransactionMode> mode =
        original ? transaction_mode_from_text(original->transaction_type) : std::nullopt;
    if (!mode)
        throw DatabaseError(
            QStringLiteral("Fiş No %1 iade edilebilecek bir satış ya da alış değil. İade "
                           "kaydedilmedi.")
                .arg(sale_id));
    const QHash<qint64, Sold> sold = sold_on(s, sale_id);
    const QHash<qint64, int> returned = returned_before(s, sale_id);
    QMap<qint64, int> wanted; // by product, in id order for the stock locks
    for (const ReturnLine& line : lines) {
        if (line.quantity < 1)
            throw DatabaseError(QStringLiteral("İade adedi en az 1 olmalıdır. İade kaydedilmedi."));
        if (!sold.contains(line.product_id))
            throw DatabaseError(QStringLiteral("\"%1\" Fiş No %2 içinde yok. İade kaydedilmedi.")
                                    .arg(name_of(s, line.product_id))
                                    .arg(sale_id));
        // Lines naming the same product are added up before the limit is checked. With 3 pieces
        // left, two lines of 2 are refused as 4, though each alone would pass.
        wanted[line.product_id] += line.quantity;
    }
    for (auto i = wanted.cbegin(); i != wanted.cend(); ++i) {
        const int left = sold[i.key()].quantity - returned.value(i.key());
        if (i.value() > left)
            throw DatabaseError(QStringLiteral("\"%1\" için en fazla %2 adet iade edilebilir "
                                               "(satılan %3, önceden iade edilen %4). İade "
                                               "kaydedilmedi.")
                                    .arg(name_of(s, i.key()))
                                    .arg(left)
                                    .arg(sold[i.key()].quantity)
                                    .arg(returned.value(i.key())));
    }

    Sale ret;
    ret.shop_id = original->shop_id;
    ret.transaction_type = return_type_text(*mode);
    // The total carries no sign for either direction; the transaction type tells them apart. Two
    // pieces at 100 and one at 50 give 250.
    for (auto i = wanted.cbegin(); i != wanted.cend(); ++i)
        ret.total_amount_tl += i.value() * sold[i.key()].unit_price;
    const qint64 return_id = queries::insert_sale(s, ret);
    SaleReturn link;
    link.shop_id = ret.shop_id;
    link.return_sale_id = return_id;
    link.returned_sale_id = sale_id;
    link.reason = why;
    // An empty login is passed on as a null string, which Qt keeps distinct from an empty one.
    link.user_login = s.user_login().isEmpty() ? QString() : s.user_login();
    shop_scope::insert_row(s, link);

    QVector<SaleItem> items;
    QVector<StockJournalEntry> journal;
    QHash<qint64, int> stock_before;
    QHash<qint64, int> stock_after;
    // A returned sale puts the pieces back; a returned buy-back takes them out again.
    const int sign = *mode == TransactionMode::Sale ? 1 : -1;
    for (auto i = wanted.cbegin(); i != wanted.cend(); ++i) {
        const Sold& line = sold[i.key()];
        SaleItem item;
        item.sale_id = return_id;
        item.product_id = i.key();
        item.snapshot_price_per_unit = line.unit_price;
        item.profit_per_unit = line.profit_unit;
        item.quantity = i.value();
        item.transaction_type = ret.transaction_type;
        item.date = ret.date; // as stored: the insert filled it in
        items << item;
        shop_scope::Query q;
        q.where = QStringLiteral("id = ?");
        q.binds = {i.key()};
        // Holds the product row from the first read to the commit, so the counts before and after
        // belong to this change alone. Two returns that both touch products 3 and 8 each lock 3
        // first, so neither can hold one while waiting for the other.
        if (s.is_mysql()) q.tail = QStringLiteral("FOR UPDATE");
        const std::optional<Product> p = shop_scope::select_first<Product>(s, q);
        // The item is already in the list at this point, so the pieces still count as returned;
        // only the stock update, the journal entry and the before and after counts are skipped.
        if (!p || p->barcode.startsWith(QLatin1String("MAN-"))) continue; // gone, or uncounted
        // An empty count is taken as 0 before the change. From a stock of 10, returning 3 pieces
        // gives 13 for a sale and 7 for a buy-back.
        s.exec(QStringLiteral("UPDATE products SET stock_quantity = COALESCE(stock_quantity, 0) "
                              "+ ? WHERE id = ?"),
               {sign * i.value(), i.key()});
        // Read back from the row, so the journal and the audit carry the count the database really
        // holds.
        const std::optional<Product> after = shop_scope::select_first<Product>(s, q);
        stock_before.insert(i.key(), p->stock_quantity);
        stock_after.insert(i.key(), after->stock_quantity);
        journal << stock_journal::entry_of(*p, sign * i.value(), after->stock_quantity,
                                           stock_journal_cause::RETURN, return_id);
    }
    shop_scope::insert_row_batch(s, items);
    stock_journal::record_stock_changes(s, journal);
    if (*mode == TransactionMode::Purchase)
        scrap_queries::record_return_scrap(s, ret.shop_id, return_id, sale_id, wanted);
    ret.id = return_id;
    audit_trail::audit_return(s, ret, sale_id, why, wanted, stock_before, stock_after);

    // The return's receipt: the returned lines as the sale's receipt priced them.
    if (const std::optional<StoredReceipt> receipt = queries::load_receipt(s, sale_id)) {
        // The original's checkout serves as the template, with its id and creation time cleared so
        // the copy does not carry them over. The cashier becomes the current user, or stays the
        // original one when no login is known.
        queries::PriceSnapshot snap;
        snap.checkout = receipt->snapshot;
        snap.checkout.id = 0;
        snap.checkout.created_at = QDateTime();
        if (!s.user_login().isEmpty()) snap.checkout.cashier = s.user_login();
        QHash<qint64, int> left;
        for (auto i = wanted.cbegin(); i != wanted.cend(); ++i)
            left[i.key()] = i.value();
        int line_no = 0;
        for (const SnapshotLine& l : receipt->lines) {
            // Spreads the returned pieces over the receipt's lines in their order. Returning 4 of
            // a product that stands on lines of 3 and 2 takes 3 from the first and 1 from the
            // second. Products not being returned read as 0 and are skipped, and the copied lines
            // are numbered from 1 without gaps.
            const int take = std::min(left.value(l.product_id), l.quantity);
            if (take <= 0) continue;
            left[l.product_id] -= take;
            SnapshotLine copy = l;
            copy.id = 0;
            copy.line_no = ++line_no;
            // A share of the line's own total, not the unit price times the pieces, so the amount
            // follows what the receipt charged: 1 piece of a 2-piece line totalling 500 gives 250.
            copy.line_total = l.quantity > 0 ? l.line_total * take / l.quantity : 0.0;
            copy.quantity = take;
            snap.lines << copy;
        }
        const Sale stored_return = *queries::find_sale_by_id(s, return_id);
        queries::insert_price_snapshot(s, stored_return, snap);
        queries::reverse_account_payment(s, stored_return, snap.checkout);
        // The original's rates are copied under the return's id, so its receipt shows the rates
        // its prices came from and not those of the day of the return.
        QVector<SnapshotRate> rates = receipt->rates;
        for (SnapshotRate& r : rates) {
            r.id = 0;
            r.sale_id = return_id;
        }
        if (!rates.isEmpty()) shop_scope::insert_row_batch(s, rates);
    }
    t.commit();
    return return_id;
}

OnceResult record_return_once(Session& s, const QString& key, qint64 sale_id,
                              const QVector<ReturnLine>& lines, const QString& reason,
                              bool may_be_stored) {
    OnceOptions options;
    options.may_be_stored = may_be_stored;
    options.tables = return_tables();
    // Each attempt runs record_return from the start, with its own transaction, lock and sums, so
    // nothing counted in a failed attempt is carried into the next.
    return run_exactly_once(
        s, key, QStringLiteral("return"), s.shop_id(),
        QStringLiteral("Connection lost in return (attempt {attempt}), retrying..."),
        [&](int) {
            return OnceResult{record_return(s, sale_id, lines, reason), {}};
        },
        options);
}

} // namespace return_queries
