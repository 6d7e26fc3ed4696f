#pragma once

// Shared pieces and random carts for the tests that run many checkouts at once.

#include "database/queries.h"

#include <QRandomGenerator>
#include <QVector>
#include <algorithm>

struct Piece {
    qint64 id = 0;
    QString barcode;
    QString name;
    int start_stock = 0;
};

// A bracelet, a necklace, a coin and an unlabelled piece (whose stock never moves), each
// with the given stock.
inline QVector<Piece> four_pieces(int bracelet, int necklace, int coin, int unlabelled) {
    return {{0, "BIL-1", "Burma Bilezik", bracelet},
            {0, "KOL-1", "Kolye", necklace},
            {0, "CY-1", "Yeni Çeyrek", coin},
            {0, "MAN-55555", "Bozma Yüzük", unlabelled}};
}

// Stores the pieces in one transaction and sets their ids.
inline void store_pieces(Session& s, QVector<Piece>& pieces) {
    Transaction t(s);
    for (Piece& p : pieces) {
        Product prod;
        prod.barcode = p.barcode;
        prod.name = p.name;
        prod.category = QStringLiteral("Bilezik");
        prod.weight_gr = 1.0;
        prod.stock_quantity = p.start_stock;
        p.id = queries::insert_product(s, prod);
    }
    t.commit();
}

// Some of the pieces, in a random order (so that carts list shared pieces differently), with
// quantities 1 to 3 and unit prices 100 to 199.
inline QVector<queries::CheckoutLine> random_cart(const QVector<Piece>& pieces,
                                                  QRandomGenerator& rng) {
    QVector<Piece> cart = pieces;
    std::shuffle(cart.begin(), cart.end(), rng);
    cart.resize(1 + rng.bounded(int(cart.size())));
    QVector<queries::CheckoutLine> lines;
    for (const Piece& p : cart) {
        queries::CheckoutLine line;
        line.product_id = p.id;
        line.barcode = p.barcode;
        line.name = p.name;
        line.quantity = 1 + rng.bounded(3);
        line.unit_price = 100.0 + rng.bounded(100);
        lines << line;
    }
    return lines;
}

inline double total_of(const QVector<queries::CheckoutLine>& lines) {
    double total = 0;
    for (const queries::CheckoutLine& l : lines)
        total += l.unit_price * l.quantity;
    return total;
}
