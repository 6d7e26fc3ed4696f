/*
 * Turns weights, rates, quantities and typed amounts into money for cart lines and for the manual
 * price dialog. Each of the price_ functions fills one LinePricing with just the inputs its way of
 * pricing uses, beside the total. manual_price takes its own path: it picks a formula, applies
 * profit or discount by mode, and leaves rounding to clamp_dialog_total. No state is kept between
 * calls.
 */
#include "domain/pricing.h"

#include "domain/amount_format.h"
#include "models/sale.h"

#include <algorithm>
#include <cmath>

namespace pricing {

double safe_float(const QString& text) {
    return parse_screen_amount(text);
}

double rate_of_mode(const RatesRecord& rates, const QString& key, TransactionMode mode) {
    // A missing entry gives 0.0, so a line priced from it totals 0 and has_price refuses it.
    const RateEntry* e = rates.find(key);
    if (!e) return 0.0;
    return mode == TransactionMode::Purchase ? e->buy : e->sell;
}

double piece_line_total(double weight, double purity, double labor, double rate, double qty) {
    return weight * (purity + labor) * rate * qty;
}

namespace {

double to_cent(double v) {
    // As QString::number(v, 'f', 2) shows it, so the record equals the cart's text.
    return QString::number(v, 'f', 2).toDouble();
}

} // namespace

LinePricing price_by_gram(double weight, double purity, double labor, const QString& rate_key,
                          double rate, int quantity) {
    LinePricing p;
    p.by = PricedBy::Gram;
    p.weight_gr = weight;
    p.purity = purity;
    p.labor_milyem = labor;
    p.rate_key = rate_key;
    p.rate = rate;
    p.total = to_cent(piece_line_total(weight, purity, labor, rate, quantity));
    return p;
}

LinePricing price_by_piece(const QString& rate_key, double rate, int quantity) {
    LinePricing p;
    p.by = PricedBy::Piece;
    p.rate_key = rate_key;
    p.rate = rate;
    // Rounding comes after the quantity: 3 pieces at 10.004 give 30.01, where rounding each piece
    // first would give 30.00.
    p.total = to_cent(rate * quantity);
    return p;
}

LinePricing price_given(double unit_price, int quantity) {
    LinePricing p;
    p.by = PricedBy::Given;
    p.unit_price = unit_price;
    p.total = to_cent(unit_price * quantity);
    return p;
}

LinePricing price_typed(double total) {
    LinePricing p;
    p.by = PricedBy::Typed;
    p.total = total; // as typed: the cart shows and adds up the typed text
    return p;
}

bool has_price(const LinePricing& pricing) {
    return pricing.total > 0.0;
}

double unit_price(double line_total, int quantity) {
    return quantity > 0 ? line_total / quantity : 0.0;
}

bool parse_quantity(const QString& text, int* out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // On failure *out keeps its old value; a null out just tests the text.
    if (ok && out) *out = v;
    return ok;
}

bool quantity_allowed(int quantity) {
    return quantity >= MIN_QUANTITY;
}

std::optional<int> cart_quantity(const QString& text) {
    int q = 0;
    if (!parse_quantity(text, &q) || !quantity_allowed(q)) return std::nullopt;
    return q;
}

bool bracelet_rule_applies(const QString& category, double purity, double rate_22) {
    // The tolerance absorbs floating-point noise in the purity. Without a 22-carat rate the rule
    // is off and the gold formula prices the piece.
    return category.contains(QStringLiteral("Bilezik")) &&
           std::abs(purity - BRACELET_PURITY) < 0.001 && rate_22 > 0;
}

ManualPriceResult manual_price(const ManualPriceInput& in) {
    ManualPriceResult r;
    r.bracelet_rule = bracelet_rule_applies(in.category, in.purity, in.rate_22);
    double base;
    if (r.bracelet_rule) {
        // Labour of a 22-carat bracelet is still charged at the fine-gold rate.
        const double labor_tl = in.weight * in.labor * in.base_rate;
        // 10 g at a rate_22 of 3700, labour 0.05 and base_rate 4000 gives 37000 + 2000 = 39000;
        // the other branch would give 10 x 0.966 x 4000 = 38640.
        base = in.weight * in.rate_22 + labor_tl;
    } else {
        base = piece_line_total(in.weight, in.purity, in.labor, in.base_rate, 1);
    }
    // A discount above the base ends at 0 rather than a negative payment.
    if (in.mode == TransactionMode::Purchase)
        r.total = std::max(0.0, base - in.discount);
    else
        r.total = base + in.profit;
    return r;
}

double clamp_dialog_total(double total) {
    const double rounded = std::round(total * 100.0) / 100.0;
    return std::clamp(rounded, 0.0, 10000000.0);
}

} // namespace pricing
