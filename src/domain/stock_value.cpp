/*
 * Sums a product list into holdings per category and per coin name, then prices those sums with a
 * set of rates. holdings_of() comes first and needs no rates; value_at() only reads its result, so
 * one Holdings can be priced again for each new RatesRecord. A rate that cannot be used travels as
 * an empty optional through times() into the row, which keeps "no price" apart from a value of 0.
 */
#include "domain/stock_value.h"

#include "models/sarrafiye_catalogue.h"
#include "models/scrap_movement.h"

#include <QHash>
#include <cmath>

namespace stock_value {

namespace {

// NaN compares false with everything, so the test against 0 alone would let it through.
std::optional<double> usable(double v) {
    if (!std::isfinite(v) || v <= 0.0) return std::nullopt;
    return v;
}

std::optional<double> times(const std::optional<double>& rate, double amount) {
    if (!rate) return std::nullopt;
    return *rate * amount;
}

} // namespace

Holdings holdings_of(const QVector<Product>& products, double scrap_has_grams) {
    Holdings out;
    out.scrap_has_grams = scrap_has_grams;
    const QString coin_category = QString::fromUtf8(SARRAFIYE_CATEGORY);
    const QString no_category = QStringLiteral("Diğer");
    const QString scrap_category = QString::fromUtf8(SCRAP_CATEGORY);
    // Both maps hold positions in the vectors, not pointers, because push_back may move the
    // elements.
    QHash<QString, qsizetype> category_at;
    QHash<QString, qsizetype> coin_at;
    for (const SarrafiyeCoin& coin : SARRAFIYE_CATALOGUE()) {
        coin_at.insert(coin.name, out.coins.size());
        out.coins.push_back({coin.name, coin.rate_key, 0});
    }
    // Marks coins met in the products, whatever their count: a coin stored with stock 0 keeps its
    // row. It must grow together with out.coins, as both share one index.
    QVector<bool> coin_held(out.coins.size(), false);
    for (const Product& p : products) {
        if (p.category == coin_category) {
            auto it = coin_at.find(p.name);
            if (it == coin_at.end()) {
                it = coin_at.insert(p.name, out.coins.size());
                out.coins.push_back({p.name, QString(), 0});
                coin_held.push_back(false);
            }
            out.coins[*it].count += p.stock_quantity;
            coin_held[*it] = true;
            continue;
        }
        // Bought-back scrap is counted by the scrap stock, which the refinery entries take
        // down; its pieces' counts never are, so counting them here would count the same gold
        // twice and keep it after it went to the refinery.
        if (p.category == scrap_category) continue;
        const QString& category = p.category.isEmpty() ? no_category : p.category;
        auto it = category_at.find(category);
        if (it == category_at.end()) {
            it = category_at.insert(category, out.categories.size());
            out.categories.push_back({category, 0, 0.0, 0.0});
        }
        CategoryHolding& h = out.categories[*it];
        h.pieces += p.stock_quantity;
        // Two pieces of 10 g at purity 0.916 add 20 g raw and 18.32 g has.
        h.raw_grams += p.weight_gr * p.stock_quantity;
        h.has_grams += p.weight_gr * p.base_purity * p.stock_quantity;
    }
    QVector<CoinHolding> held;
    for (qsizetype i = 0; i < out.coins.size(); ++i)
        if (coin_held[i]) held.push_back(out.coins[i]);
    // From here the positions in coin_at no longer fit out.coins.
    out.coins = std::move(held);
    return out;
}

std::optional<double> buy_rate(const RatesRecord& rates, const QString& key) {
    const RateEntry* e = rates.find(key);
    return e ? usable(e->buy) : std::nullopt;
}

std::optional<double> sell_rate(const RatesRecord& rates, const QString& key) {
    const RateEntry* e = rates.find(key);
    return e ? usable(e->sell) : std::nullopt;
}

Valuation value_at(const Holdings& holdings, const RatesRecord& rates) {
    Valuation v;
    v.rows.reserve(holdings.categories.size() + holdings.coins.size());
    const QString has_key = QLatin1String(HAS_RATE_KEY);
    const std::optional<double> has_buy = buy_rate(rates, has_key);
    const std::optional<double> has_sell = sell_rate(rates, has_key);
    // The two totals may cover different rows: one with a buy rate but no sell rate adds to buy_tl
    // only, sets any_value and clears complete. With no rows at all, complete stays true and
    // any_value false.
    const auto add = [&v](ValueRow row) {
        if (row.buy_tl) v.buy_tl += *row.buy_tl;
        if (row.sell_tl) v.sell_tl += *row.sell_tl;
        if (row.buy_tl || row.sell_tl) v.any_value = true;
        if (!row.buy_tl || !row.sell_tl) v.complete = false;
        v.rows.push_back(std::move(row));
    };
    for (const CategoryHolding& c : holdings.categories) {
        // Grams are summed even when the HAS rate is missing.
        v.has_grams += c.has_grams;
        add({ValueRow::Kind::Category, c.category, c.pieces, c.raw_grams, c.has_grams,
             times(has_buy, c.has_grams), times(has_sell, c.has_grams)});
    }
    for (const CoinHolding& c : holdings.coins) {
        const std::optional<double> buy =
            c.rate_key.isEmpty() ? std::nullopt : buy_rate(rates, c.rate_key);
        const std::optional<double> sell =
            c.rate_key.isEmpty() ? std::nullopt : sell_rate(rates, c.rate_key);
        add({ValueRow::Kind::Coin, c.name, c.count, std::nullopt, std::nullopt, times(buy, c.count),
             times(sell, c.count)});
    }
    // Scrap stays outside the rows, so its value is not in buy_tl and its missing rate does not
    // clear complete.
    v.scrap_has_grams = holdings.scrap_has_grams;
    v.scrap_buy_tl = times(has_buy, holdings.scrap_has_grams);
    return v;
}

} // namespace stock_value
