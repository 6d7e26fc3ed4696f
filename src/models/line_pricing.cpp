/*
 * Translates between PricedBy and its stored text through one table, so both directions stay in
 * step.
 */
#include "models/line_pricing.h"

namespace {

struct PricedByName {
    PricedBy by;
    const char* text;
};

constexpr PricedByName NAMES[] = {
    {PricedBy::Gram, "GRAM"},
    {PricedBy::Piece, "PIECE"},
    {PricedBy::Typed, "TYPED"},
    {PricedBy::Given, "GIVEN"},
};

} // namespace

QString priced_by_text(PricedBy by) {
    for (const PricedByName& n : NAMES)
        if (n.by == by) return QString::fromLatin1(n.text);
    return {};
}

// The match is exact and case-sensitive: "gram" or an empty text gives nullopt.
std::optional<PricedBy> priced_by_from_text(const QString& text) {
    for (const PricedByName& n : NAMES)
        if (text == QLatin1String(n.text)) return n.by;
    return std::nullopt;
}
