#pragma once

#include "models/row_mapping.h"

#include <QDateTime>
#include <QString>

// One row of `scrap_gold_movements`: scrap gold that came in with a buy-back, went back out
// with its return, or went to the refinery. Rows are only ever added; the scrap a shop holds
// is the sum of its rows' has grams, which the writes keep at zero or above.
struct ScrapMovement {
    qint64 id = 0;
    int shop_id = 1;
    QDateTime created_at;   // invalid: "now" at insert
    double has_grams = 0.0; // signed: fine gold added to the scrap stock
    double raw_grams = 0.0; // signed: the weight as weighed (0 when not known, the refinery's)
    int quantity = 0;       // signed pieces of the line; 0 for a refinery entry
    QString cause;          // one of the scrap_cause texts below
    qint64 sale_id = 0;     // the buy-back or its return; 0 for a refinery entry
    qint64 product_id = 0;  // no foreign key: a deleted product's rows stay
    QString user_login;
    QString note;
};

// The category whose buy-backs are scrap (besides unlabelled pieces, which always are).
inline constexpr const char SCRAP_CATEGORY[] = "Hurda Altın";

namespace scrap_cause {
inline constexpr const char* BUYBACK = "BUYBACK";
inline constexpr const char* RETURN = "RETURN";
inline constexpr const char* REFINERY = "REFINERY";
} // namespace scrap_cause

namespace rows {
template <> const Table<ScrapMovement>& table_of<ScrapMovement>();
}
