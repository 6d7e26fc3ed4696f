#pragma once

// The writes of the stock page: deleting a piece, correcting a coin count, storing a new
// piece under a code no other product of the shop carries. All of the active shop.

#include "database/db_connection.h"
#include "models/product.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace queries {

// native_code() of the error insert_stock_product throws for a code already in use.
inline constexpr char BARCODE_IN_USE[] = "barcode-in-use";

// The columns the stock list shows, of every product of the shop, in id order.
QStringList stock_list_columns();
QVector<Product> stock_list_of_shop(Session& s);

// Deletes the first product of the shop with this barcode and commits. False when there is
// none. A product that a sale item refers to is refused by the foreign key: DatabaseError,
// and the product stays.
bool delete_product_by_barcode(Session& s, const QString& barcode);

struct CoinCorrection {
    bool changed = false; // false: the stored total already was the new one; nothing written
    bool created = false; // a new "SAR-" product was made for the coin
    int stored_total = 0; // the total read under the row locks
    qint64 product_id = 0;
    QString barcode;
};

// Makes the shop's stock of the coin (category "Sarrafiye", this exact name) add up to
// new_total, in one transaction: the total is read under row locks, so a sale committed at
// another counter since the list was loaded is counted, and the difference goes to the
// first such product in one relative UPDATE. Without any such product a new one is made with
// an unused "SAR-dddd" code.
CoinCorrection correct_coin_stock(Session& s, const QString& coin_name, int new_total);

// The row of a new coin product: catalogue name, category "Sarrafiye", weight 1.0, purity
// 0.916, stock 0; its shop is stamped at the insert.
Product coin_product_row(const QString& coin_name, const QString& barcode);

// A "PREFIX-nnnnn" code (five digits) that no product of the shop carries yet.
QString draw_stock_barcode(Session& s, const QString& prefix);

// Stores a new piece of stock and commits. Refuses (DatabaseError) a barcode another product
// of the shop already carries, so a drawn code taken meanwhile at another counter is not
// stored twice.
qint64 insert_stock_product(Session& s, Product& product);

// The same under the exactly-once rule (write_once.h): `key` belongs to the form's drawn code,
// so that a save pressed again after an error whose outcome was unknown reports the stored
// piece instead of refusing its code. Prints "Connection lost in save_product (attempt
// {attempt}), retrying..." before a rerun. A coin correction needs no key: it sets a total,
// and a rerun finds the total already set. `may_be_stored`: the last save with this key ended
// with outcome_unknown() (see OnceOptions).
qint64 insert_stock_product_once(Session& s, const QString& key, Product& product,
                                 bool may_be_stored = false);

} // namespace queries
