#pragma once

#include <QString>
#include <optional>

// How a cart line got its total.
enum class PricedBy {
    Gram,  // weight x (purity + labour) x rate x quantity
    Piece, // a coin: its own rate x quantity
    Typed, // the cashier typed the line's total
    Given, // a unit price handed in with the line (an unlabelled piece's dialog price)
};

// The record of a line's pricing, made when the line is priced and kept with it. The checkout
// and the receipt copy it; nothing prices a line again to find out how it was priced.
struct LinePricing {
    PricedBy by = PricedBy::Typed;
    double weight_gr = 0.0;    // by gram
    double purity = 0.0;       // by gram
    double labor_milyem = 0.0; // by gram
    QString rate_key;          // "HAS" by gram, the coin's key by piece
    double rate = 0.0;         // the rate of the mode the total came from; 0: none
    double unit_price = 0.0;   // given: the price of one unit
    double total = 0.0;        // the line total, to the cent, as the cart shows it
};

// "GRAM", "PIECE", "TYPED" or "GIVEN", as stored with a receipt's lines.
QString priced_by_text(PricedBy by);
std::optional<PricedBy> priced_by_from_text(const QString& text);
