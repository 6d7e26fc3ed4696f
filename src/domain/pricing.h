#pragma once

#include "models/line_pricing.h"
#include "models/rates_record.h"
#include "models/sale.h"

#include <QString>
#include <optional>

// Counter pricing rules, kept free of widgets so they can be checked on their own.
namespace pricing {

inline constexpr double BRACELET_PURITY = 0.916;

// An amount read back from a cart cell by the money reader; 0 when the text is refused
// ("1,5" reads as 1.5, "1,500" as 1500).
double safe_float(const QString& text);

// The rate of a key in the counter's mode: `buy` in purchase mode, `sell` in sale mode;
// 0.0 when the record has no such entry.
double rate_of_mode(const RatesRecord& rates, const QString& key, TransactionMode mode);

// A worked piece: weight x (purity + labour) x rate x quantity.
double piece_line_total(double weight, double purity, double labor, double rate, double qty);

// Cart lines are priced here and nowhere else. Each returns the line's record with its
// total as the cart shows it and the checkout stores it: rounded to the cent, a typed total
// as typed.
LinePricing price_by_gram(double weight, double purity, double labor, const QString& rate_key,
                          double rate, int quantity);
LinePricing price_by_piece(const QString& rate_key, double rate, int quantity);
LinePricing price_given(double unit_price, int quantity);
LinePricing price_typed(double total);

// A line that can be checked out has a total above 0.
bool has_price(const LinePricing& pricing);

// Unit price stored with a sale line: the line total over its quantity, 0 for a quantity
// of 0 or less.
double unit_price(double line_total, int quantity);

// The whole number in a quantity cell (surrounding spaces allowed), or nothing.
bool parse_quantity(const QString& text, int* out);

// What a cart line's quantity may be: a whole number of at least 1.
inline constexpr int MIN_QUANTITY = 1;
bool quantity_allowed(int quantity);
// The quantity cell's text as an allowed quantity, or nothing.
std::optional<int> cart_quantity(const QString& text);

// Price of an unlabelled piece as the manual product dialog computes it.
struct ManualPriceInput {
    TransactionMode mode = TransactionMode::Sale;
    QString category;
    double weight = 0.0;
    double purity = 0.0;
    double labor = 0.0;
    double profit = 0.0;    // sale mode only
    double discount = 0.0;  // purchase mode only
    double base_rate = 0.0; // the HAS rate of the mode
    double rate_22 = 0.0;   // the 22_AYAR rate of the mode, 0 when there is none
};

struct ManualPriceResult {
    bool bracelet_rule = false; // priced by the 22-carat rate instead of the gold formula
    double total = 0.0;         // unrounded, never below 0 in purchase mode
};

bool bracelet_rule_applies(const QString& category, double purity, double rate_22);
ManualPriceResult manual_price(const ManualPriceInput& in);

// The total as the dialog's field holds it: rounded to two decimals, within 0..10,000,000.
double clamp_dialog_total(double total);

} // namespace pricing
