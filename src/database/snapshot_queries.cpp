/*
 * Stores what a receipt needs beside its sale and puts the receipt together again. Writing goes
 * from one head row to a batch of lines and a batch of rates, all given the id and shop of the
 * stored sale. Reading starts from the sale and uses its shop to pick the rows of the same three
 * kinds.
 */
#include "database/snapshot_queries.h"

#include "database/queries.h"
#include "database/shop_scope.h"

#include <algorithm>

namespace queries {

namespace {

// Login texts have no length limit of their own; a receipt with a shortened name beats a
// checkout refused for it.
QString fit(const QString& text, int max_length) {
    return text.size() > max_length ? text.left(max_length) : text;
}

// related_rows() adds no shop filter, so the condition carries its own. Table and columns stay
// empty because use_mapping() fills them in from Row.
template <class Row> QVector<Row> rows_of_sale(Session& s, qint64 sale_id, int shop_id) {
    return shop_scope::related_rows<Row>(s, {.table = {},
                                             .alias = {},
                                             .columns = {},
                                             .where = QStringLiteral("sale_id = ? AND shop_id = ?"),
                                             .binds = {sale_id, shop_id},
                                             .tail = QStringLiteral("ORDER BY id")});
}

} // namespace

void insert_price_snapshot(Session& s, const Sale& sale, PriceSnapshot snapshot) {
    CheckoutSnapshot& head = snapshot.checkout;
    head.sale_id = sale.id;
    head.shop_id = sale.shop_id;
    // The cuts must come before insert_row(), which throws for a text longer than its column.
    head.shop_name = fit(head.shop_name, 255);
    head.cashier = fit(head.cashier, 255);
    head.cashier_name = fit(head.cashier_name, 255);
    head.customer_name = fit(head.customer_name, 255);
    head.seller_name = fit(head.seller_name.trimmed(), 255);
    // This one is trimmed but not cut, so the length check in insert_row() still applies to it in
    // full.
    head.seller_tckn = head.seller_tckn.trimmed();
    shop_scope::insert_row(s, head);

    for (SnapshotLine& line : snapshot.lines) {
        line.sale_id = sale.id;
        line.shop_id = sale.shop_id;
    }
    // An INSERT needs at least one row of values, so an empty batch is skipped, here and for the
    // rates.
    if (!snapshot.lines.isEmpty()) shop_scope::insert_row_batch(s, snapshot.lines);

    QVector<SnapshotRate> rates;
    for (const auto& [key, entry] : snapshot.rates.entries()) {
        SnapshotRate r;
        r.shop_id = sale.shop_id;
        r.sale_id = sale.id;
        r.rate_key = fit(key, 30);
        r.name = fit(entry.name, 100);
        r.buy = entry.buy;
        r.sell = entry.sell;
        rates.push_back(r);
    }
    if (!rates.isEmpty()) shop_scope::insert_row_batch(s, rates);
}

std::optional<StoredReceipt> load_receipt(Session& s, qint64 sale_id) {
    // The snapshot was committed with the sale, so plain reads see all of it or none.
    std::optional<Sale> sale = find_sale_by_id(s, sale_id);
    if (!sale) return std::nullopt;
    const QVector<CheckoutSnapshot> heads =
        rows_of_sale<CheckoutSnapshot>(s, sale_id, sale->shop_id);
    // The head row decides whether a snapshot exists; without it the lines and rates are not read.
    if (heads.isEmpty()) return std::nullopt;
    StoredReceipt out;
    out.sale = *sale;
    out.snapshot = heads.first();
    out.lines = rows_of_sale<SnapshotLine>(s, sale_id, sale->shop_id);
    // The rows arrive in id order, while the receipt follows line_no.
    std::sort(out.lines.begin(), out.lines.end(),
              [](const SnapshotLine& a, const SnapshotLine& b) { return a.line_no < b.line_no; });
    out.rates = rows_of_sale<SnapshotRate>(s, sale_id, sale->shop_id);
    return out;
}

} // namespace queries
