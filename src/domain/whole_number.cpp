/*
 * Converts a variant to an integer by its stored type, and returns nothing when the type does not
 * fit or the value is out of range.
 */
#include "domain/whole_number.h"

#include <cmath>

std::optional<qint64> whole_number(const QVariant& value, qint64 low, qint64 high) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 n = value.toLongLong();
        if (n < low || n > high) return std::nullopt;
        return n;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const quint64 n = value.toULongLong();
        // A negative upper limit is tested first, since as unsigned it would be huge. Once n is at
        // most high, it fits qint64.
        if (high < 0 || n > quint64(high) || qint64(n) < low) return std::nullopt;
        return qint64(n);
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        // NaN fails both comparisons.
        if (!(d >= double(low) && d <= double(high)) || d != std::floor(d)) return std::nullopt;
        return static_cast<qint64>(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        // Overflow clears ok as well.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok || n < low || n > high) return std::nullopt;
        return n;
    }
    default:
        return std::nullopt;
    }
}
