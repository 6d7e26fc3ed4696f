#pragma once

#include <QVariant>
#include <optional>

// Reads an integer that came from JSON (ids, ports, shop ids): an integer, a double with no
// fraction, or a text of decimal digits with an optional sign, from `low` to `high`. Anything
// else (fractions, exponents in texts, booleans, values out of range) is no number. Doubles
// are compared with the range before they are cast, since casting 1e300 or 2^63 to an integer
// is undefined. `low` and `high` must lie within +-2^53, where doubles are exact.
std::optional<qint64> whole_number(const QVariant& value, qint64 low, qint64 high);

// The widest range whole_number() takes.
inline constexpr qint64 MAX_EXACT_WHOLE = qint64(1) << 53;
