#pragma once

#include "models/product.h"
#include "models/rates_record.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Rules of the stock page that need no widget: the list's search and coin summary, and the
// new stock entry's prefixes, labour defaults and price estimate.
namespace stock_rules {

// ---- stock list ----

// The form in which names and codes are compared with the search text: lower case, dotted
// and dotless i alike, accents dropped (the customer search's folding).
QString search_fold(const QString& text);

// True when the piece belongs in the pieces table for this (already folded) search text:
// coins never do; an empty text lets every other piece through.
bool piece_matches(const Product& product, const QString& folded_search);

struct CoinCount {
    QString name;
    int quantity = 0;
    bool operator==(const CoinCount&) const = default;
};

// The coin table's rows: the eleven catalogue names in catalogue order (0 when the shop has
// none), then every other "Sarrafiye" name in the order first met. Counts are summed per exact
// name.
QVector<CoinCount> coin_rows(const QVector<Product>& products);

// ---- new stock entry ----

inline constexpr double FALLBACK_HAS_RATE = 2950.0;

struct PurityChoice {
    QString text;
    double value;
};
const QVector<PurityChoice>& PURITY_CHOICES();
const QStringList& STOCK_CATEGORIES();

// "BLZ" for a category containing "Bilezik", ..., "OTH" when no word matches.
QString barcode_prefix(const QString& category);

// The labour the form sets when the category or purity changes; `current` is kept for
// "Has Altın" with a purity other than "Has (0.995)".
double default_labor(const QString& category, const QString& purity_text, double current);

// The "HAS" sell rate, or 2950.0 when the entry or its sell is missing or the rate is 0.
double preview_rate(const RatesRecord& rates);

// weight x (purity + labour) x rate.
double preview_price(double weight, double purity, double labor, double rate);

// "10.0gr x (0.916+0.12) x 2950.0"
QString preview_explanation(double weight, double purity, double labor, double rate);

// The weight as a label shows it: two decimals and "gr" ("12.50gr").
QString label_weight(double weight);

// The stored name: the typed one, or the category when nothing was typed.
QString product_name_or_category(const QString& name, const QString& category);

} // namespace stock_rules
