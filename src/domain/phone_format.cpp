#include "domain/phone_format.h"

#include <algorithm>

namespace {

// The blocks add up to the eleven digits of a mobile number.
constexpr int GROUPS[] = {4, 3, 2, 2};
constexpr int MOBILE_DIGITS = 4 + 3 + 2 + 2;
const QLatin1String PREFIX("05");

QString digits_of(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits;
}

QString grouped(QString digits) {
    digits.truncate(MOBILE_DIGITS);
    QString out;
    qsizetype at = 0;
    for (const int size : GROUPS) {
        if (at >= digits.size()) break;
        if (at > 0) out.append(QLatin1Char(' '));
        out.append(digits.mid(at, size));
        at += size;
    }
    return out;
}

} // namespace

std::optional<QString> full_mobile_number(const QString& text) {
    const QString d = digits_of(text);
    if (d.size() == MOBILE_DIGITS && d.startsWith(PREFIX)) return d;
    if (d.size() == 12 && d.startsWith(QLatin1String("905"))) return QLatin1Char('0') + d.mid(2);
    if (d.size() == 14 && d.startsWith(QLatin1String("00905"))) return QLatin1Char('0') + d.mid(4);
    return std::nullopt;
}

QString format_phone(const QString& text) {
    if (const auto full = full_mobile_number(text)) return grouped(*full);
    QString d = digits_of(text);
    // "5321234567": the number without its leading zero.
    if (d.startsWith(QLatin1Char('5'))) d.prepend(QLatin1Char('0'));
    if (!d.startsWith(PREFIX)) d = PREFIX;
    return grouped(d);
}

QString phone_after_edit(const QString& text, int& automatic_digits) {
    const QString d = digits_of(text);
    if (automatic_digits > 0 && text.startsWith(PREFIX)) {
        // A whole number pasted after the program's "05".
        if (automatic_digits == 2) {
            if (const auto full = full_mobile_number(text.mid(2))) {
                automatic_digits = 0;
                return grouped(*full);
            }
        }
        // Typed key by key: once there are more digits than a number has, the cashier typed
        // the number whole, from its "05" (or from its "0", the program adding the "5").
        if (d.size() > MOBILE_DIGITS) {
            QString whole = d.mid(2);
            if (!whole.startsWith(PREFIX) && automatic_digits == 1)
                whole = QLatin1Char('0') + d.mid(2);
            if (whole.startsWith(PREFIX)) {
                automatic_digits = 0;
                return grouped(whole);
            }
        }
    }
    const QString out = format_phone(text);
    if (out == PREFIX) {
        if (d == QLatin1String("0"))
            automatic_digits = std::max(automatic_digits, 1);
        else if (d != PREFIX)
            automatic_digits = 2;
    } else if (!out.startsWith(PREFIX)) {
        automatic_digits = 0;
    }
    return out;
}
