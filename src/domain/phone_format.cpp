#include "domain/phone_format.h"

namespace {

// The blocks add up to the eleven digits of a mobile number.
constexpr int GROUPS[] = {4, 3, 2, 2};

} // namespace

QString format_phone(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (!digits.startsWith(QLatin1String("05"))) digits = QStringLiteral("05");
    digits.truncate(4 + 3 + 2 + 2);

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
