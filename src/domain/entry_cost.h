#pragma once

#include <QString>
#include <optional>

// The optional "Maliyet (TL)" of a new stock entry as typed: empty is "no cost", which leaves
// the piece's profit to its fine gold at the buy rate; a text that is no amount, or a cost
// below 0, is refused with the reason.
struct EntryCost {
    std::optional<double> cost;
    QString error; // empty: accepted

    bool ok() const { return error.isEmpty(); }
};

EntryCost read_entry_cost(const QString& text);
