#pragma once

#include "models/product.h"
#include "models/rates_record.h"

#include <QString>
#include <QVector>
#include <optional>

// What the stock is worth at the rates of the moment. The holdings are summed once per load
// of the stock; each rate tick only multiplies those sums by the new rates, so a tick costs
// a few multiplications per category and coin, however many pieces the shop holds.
namespace stock_value {

// Rate key of fine gold: worked pieces and the scrap are valued by their has grams at it.
inline constexpr const char HAS_RATE_KEY[] = "HAS";

struct CategoryHolding {
    QString category; // "Diğer" for a piece without one
    int pieces = 0;   // the summed stock counts, as stored (a negative count lowers it)
    double raw_grams = 0.0;
    double has_grams = 0.0; // weight x base purity x stock
};

struct CoinHolding {
    QString name;
    QString rate_key; // empty for a coin name the catalogue does not know
    int count = 0;
};

struct Holdings {
    QVector<CategoryHolding> categories; // in the order first met
    QVector<CoinHolding> coins;          // catalogue order, then other names as first met
    double scrap_has_grams = 0.0;
};

// Sums the products of one load: worked pieces by category, coins ("Sarrafiye") by name.
// Coins of the catalogue the shop holds none of are left out, and so are "Hurda Altın"
// pieces: scrap is valued from the scrap stock (`scrap_has_grams`).
Holdings holdings_of(const QVector<Product>& products, double scrap_has_grams = 0.0);

struct ValueRow {
    enum class Kind { Category, Coin };
    Kind kind = Kind::Category;
    QString name;
    int count = 0;
    std::optional<double> raw_grams; // none for coins
    std::optional<double> has_grams; // none for coins: they are valued by their own rate
    std::optional<double> buy_tl;    // none when the rate is missing
    std::optional<double> sell_tl;
};

struct Valuation {
    QVector<ValueRow> rows; // categories, then coins
    double has_grams = 0.0; // of the worked pieces
    // Sums of the rows that have a value; `complete` says whether every row had one.
    double buy_tl = 0.0;
    double sell_tl = 0.0;
    bool complete = true;
    bool any_value = false; // at least one row had a rate
    double scrap_has_grams = 0.0;
    std::optional<double> scrap_buy_tl; // the scrap at the HAS buy rate
};

// A usable rate: present, finite and above zero (a feed sends 0 for a price it lacks).
std::optional<double> buy_rate(const RatesRecord& rates, const QString& key);
std::optional<double> sell_rate(const RatesRecord& rates, const QString& key);

Valuation value_at(const Holdings& holdings, const RatesRecord& rates);

} // namespace stock_value
