#include "domain/pricing.h"

#include "domain/amount_format.h"
#include "models/sale.h"

#include <algorithm>
#include <cmath>

namespace pricing {

double safe_float(const QString& text) {
    return parse_screen_amount(text);
}

double rate_of_mode(const RatesRecord& rates, const QString& key, const QString& mode) {
    const RateEntry* e = rates.find(key);
    if (!e) return 0.0;
    return mode == QLatin1String(TRANSACTION_PURCHASE) ? e->buy : e->sell;
}

double piece_line_total(double weight, double purity, double labor, double rate, double qty) {
    return weight * (purity + labor) * rate * qty;
}

double unit_price(double line_total, int quantity) {
    return quantity > 0 ? line_total / quantity : 0.0;
}

bool parse_quantity(const QString& text, int* out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && out) *out = v;
    return ok;
}

bool bracelet_rule_applies(const QString& category, double purity, double rate_22) {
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
        base = in.weight * in.rate_22 + labor_tl;
    } else {
        base = in.weight * (in.purity + in.labor) * in.base_rate;
    }
    if (in.mode == QLatin1String(TRANSACTION_PURCHASE))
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
