#pragma once

// The typed operations that pages call instead of writing SQL. Every read and insert of
// `products`, `sales` and `sale_items` goes through shop_scope.cpp, which applies the two
// shop-scope rules (stamp on insert, filter on read) with the session's and the active shop.
// Reads outside a Transaction end at once (autocommit), so they see other counters' commits.

#include "database/db_connection.h"
#include "database/write_once.h"
#include "models/product.h"
#include "models/sale.h"
#include "models/sale_item.h"

#include <QStringList>
#include <QVector>
#include <optional>

namespace queries {

// ---- products (shop-scoped) ----
std::optional<Product> find_product_by_id(Session& s, qint64 id);
// The reads below are of the session's shop only, when it is the active shop (else empty).
// The first product with exactly this code, else the first whose code differs only in case.
std::optional<Product> find_product_by_barcode(Session& s, const QString& barcode);
// Exactly this code only (for what must not reach a piece of a similar code: deleting).
std::optional<Product> find_product_by_exact_barcode(Session& s, const QString& barcode);
// First product of the shop with exactly this name, whatever its category.
std::optional<Product> find_product_by_name(Session& s, const QString& name);
QVector<Product> products_of_shop(Session& s);
bool barcode_in_use(Session& s, const QString& barcode);
// Inserts (stamping the shop), sets product.id and product.shop_id. Does not commit.
qint64 insert_product(Session& s, Product& product);
// Deletes a product of the active shop (one of another shop is left alone). Throws
// DatabaseError when the product has been sold (foreign key).
void delete_product(Session& s, qint64 id);

// Relationship load: the product of a sale item, whatever its shop.
std::optional<Product> load_product(Session& s, qint64 id);

// ---- atomic stock changes (inside the caller's transaction) ----
// Takes `quantity` from the stock in one statement; returns the stock read under a row lock
// just before. Throws DatabaseError when the product no longer exists.
int take_stock(Session& s, qint64 product_id, int quantity);
// Raises a negative stock to 0, then adds `quantity`, in one statement. Throws when missing.
void add_purchased_stock(Session& s, qint64 product_id, int quantity);

// ---- coins ----
// Creates the coin's product (fixed code, or "SAR-dddd" while the code is taken in the shop)
// and commits at once. The caller runs it inside its reconnect-retry rule.
Product create_coin_product(Session& s, const QString& coin_name, int shop_id);
// The shop's product of the coin, created when there is none, under the exactly-once rule
// (write_once.h) with a key made for this press of the coin button.
Product find_or_create_coin_product(Session& s, const QString& key, const QString& coin_name,
                                    int shop_id);

// ---- sales (shop-scoped) ----
qint64 insert_sale(Session& s, Sale& sale);
qint64 insert_sale_item(Session& s, SaleItem& item);
std::optional<Sale> find_sale_by_id(Session& s, qint64 id);
// Relationship load: all items of the sale, whatever their shop.
QVector<SaleItem> items_of_sale(Session& s, qint64 sale_id);

// ---- checkout ----
struct PriceSnapshot; // database/snapshot_queries.h

struct CheckoutLine {
    qint64 product_id = 0;
    QString barcode;
    QString name;
    int quantity = 0;
    double unit_price = 0.0; // stored as snapshot_price_per_unit
    // Stored as profit_per_unit: worked out by the counter from the rates it held (a buy-back
    // stores 0 whatever is given). Not part of the cart's digest: a retried press may find
    // newer rates, and is still the same cart.
    double profit_per_unit = 0.0;
};

struct CheckoutResult {
    qint64 sale_id = 0;
    QStringList short_stock_names; // sale mode: names whose stock was below the quantity
    bool stored_earlier = false;   // found under its key: stored by an earlier attempt or press
};

// Stores one counter transaction in one Transaction: the `sales` row, one item per line and
// the stock changes ("MAN-" codes keep their stock). Throws DatabaseError and stores nothing
// when any step fails, including a product deleted since it was scanned and a line whose
// quantity is below 1. A given price
// snapshot is stored in the same transaction.
CheckoutResult record_checkout(Session& s, TransactionMode mode, int shop_id,
                               double total_amount_tl, const QVector<CheckoutLine>& lines,
                               const PriceSnapshot* snapshot = nullptr);

// The same under the exactly-once rule (write_once.h): `key` belongs to the cart, made at its
// first checkout press and kept until a checkout is reported stored, so that a press after an
// error whose outcome was unknown cannot store the sale twice. The key is stored with the
// cart's digest (checkout_digest.h). A checkout found under its key with the same digest
// comes back with its sale id and short-stock names and stored_earlier set; one with another
// digest throws CheckoutMismatch (checkout_mismatch.h). `may_be_stored`: the last call with
// this key ended with outcome_unknown(), which stays so until a lookup settles it. Prints
// "Connection lost in checkout (attempt {attempt}), retrying..." before a rerun.
CheckoutResult record_checkout_once(Session& s, const QString& key, TransactionMode mode,
                                    int shop_id, double total_amount_tl,
                                    const QVector<CheckoutLine>& lines,
                                    const PriceSnapshot* snapshot = nullptr,
                                    bool may_be_stored = false);

// The checkout stored under `key` by an earlier press, if any. Found, it is announced as
// record_checkout_once announces its own commit, since the press that stored it could not.
std::optional<OnceResult> find_checkout_once(Session& s, const QString& key);

} // namespace queries
