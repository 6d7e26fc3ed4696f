#pragma once

// The scrap gold stock: has grams that came in with buy-backs of scrap ("Hurda Altın") and of
// unlabelled pieces ("MAN-" codes), went out again with their returns, or went to the
// refinery. Every movement is a row of its own (nothing is changed in place) with a stock
// journal row and an audit row in the same transaction; the stock is the sum of the rows.

#include "database/db_connection.h"
#include "database/queries.h"
#include "models/product.h"
#include "models/scrap_movement.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

namespace scrap_queries {

// A refinery entry may not take more than the stock by more than this (the sum of many
// products of weight and purity is not exact in binary).
inline constexpr double GRAM_TOLERANCE = 1e-6;

// Whether a buy-back of this piece adds to the scrap stock.
bool is_scrap(const Product& product);

// What a buy-back's scrap needs of a product: these columns of its locked row, read back by
// piece_of() from the query's column `first` on.
inline const QString PIECE_COLUMNS =
    QStringLiteral("barcode, name, category, weight_gr, base_purity");
Product piece_of(const QSqlQuery& q, int first);

// In the checkout's transaction, after its stock changes: a movement for every line of a
// buy-back whose piece is scrap, of weight x purity x quantity has grams. `pieces` are the
// products as the checkout read them under its lock (PIECE_COLUMNS), `stock` their counts now;
// `shop_id` is the stored sale's shop. Reads nothing; writes nothing when no line is scrap.
void record_buyback_scrap(Session& s, int shop_id, qint64 sale_id,
                          const QVector<queries::CheckoutLine>& lines,
                          const QHash<qint64, Product>& pieces, const QHash<qint64, int>& stock);

// In a buy-back's return transaction: takes out the has grams that buy-back brought in for
// the returned pieces (by product, at the grams per piece of its movement). Throws
// DatabaseError, storing nothing, when the scrap stock no longer holds them (it went to the
// refinery).
void record_return_scrap(Session& s, int shop_id, qint64 return_id, qint64 buyback_id,
                         const QMap<qint64, int>& returned);

struct ScrapStock {
    double has_grams = 0.0;
    double raw_grams = 0.0;
};

// The scrap the session's shop holds now.
ScrapStock scrap_stock(Session& s);

// The session's shop's movements, oldest first.
QVector<ScrapMovement> movements_of_shop(Session& s);

// Records `has_grams` of fine gold sent to the refinery with the note, for the session's
// shop, in one transaction under a lock on the shop's scrap rows. Throws DatabaseError and
// stores nothing for an amount not above zero or above the stock. Returns the stored row.
ScrapMovement send_to_refinery(Session& s, double has_grams, const QString& note);

} // namespace scrap_queries
