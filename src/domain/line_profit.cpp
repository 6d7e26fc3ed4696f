/*
 * Works out the profit of one unit on a line. of_line gathers the possible cost sources, cost_of
 * picks one by precedence, and per_unit subtracts it from the unit price.
 */
#include "domain/line_profit.h"

#include "models/sarrafiye_catalogue.h"

namespace line_profit {

std::optional<double> cost_of(const LineCost& line) {
    if (line.cost_price) return *line.cost_price;
    // A coin without a buy rate has no known cost; it never falls through to the fine gold
    // formula.
    if (line.coin) return line.coin_buy > 0.0 ? std::optional(line.coin_buy) : std::nullopt;
    if (line.has_buy <= 0.0) return std::nullopt;
    // 10 gr at purity 0.916 and a rate of 2000 cost 18320.
    return line.weight_gr * line.purity * line.has_buy;
}

// An unknown cost yields 0, not the full price as profit.
double per_unit(const LineCost& line) {
    if (line.mode == TransactionMode::Purchase) return 0.0;
    const std::optional<double> cost = cost_of(line);
    return cost ? line.unit_price - *cost : 0.0;
}

namespace {

// A missing rate reads as 0, which cost_of takes as no rate.
double buy_of(const RatesRecord& rates, const QString& key) {
    const RateEntry* e = key.isEmpty() ? nullptr : rates.find(key);
    return e ? e->buy : 0.0;
}

} // namespace

LineCost of_line(TransactionMode mode, const Product& product, const LinePricing& pricing,
                 double weight_cell, double purity_cell, double unit_price,
                 const RatesRecord& rates) {
    LineCost c;
    c.mode = mode;
    c.unit_price = unit_price;
    c.coin = product.category == QLatin1String(SARRAFIYE_CATEGORY);
    const bool by_gram = pricing.by == PricedBy::Gram;
    c.weight_gr = by_gram ? pricing.weight_gr : weight_cell;
    c.purity = by_gram ? pricing.purity : purity_cell;
    c.cost_price = product.cost_price;
    c.has_buy = buy_of(rates, QStringLiteral("HAS"));
    if (c.coin) {
        // Every way a coin line is priced keeps its key; the catalogue knows it otherwise.
        QString key = pricing.rate_key;
        if (key.isEmpty() || key == QLatin1String("HAS"))
            if (const SarrafiyeCoin* coin = find_sarrafiye(product.name)) key = coin->rate_key;
        c.coin_buy = buy_of(rates, key);
    }
    return c;
}

} // namespace line_profit
