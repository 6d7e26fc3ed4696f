/*
 * Writes amounts with comma thousands and a decimal point, and reads typed amounts through
 * read_money.
 */
#include "domain/amount_format.h"

#include "domain/number_reading.h"

QString format_grouped(double value, int decimals) {
    // Format with a fixed point first, so rounding happens once, then insert the separators.
    QString fixed = QString::number(value, 'f', decimals);
    QString sign;
    // The sign must not count as a digit: grouping "-123456" whole would give "-,123,456".
    if (fixed.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        fixed.remove(0, 1);
    }
    // "-0.00" is shown as "0.00".
    bool all_zero = true;
    for (QChar c : fixed)
        if (c.isDigit() && c != QLatin1Char('0')) all_zero = false;
    if (all_zero) sign.clear();

    const int dot = fixed.indexOf(QLatin1Char('.'));
    QString int_part = dot < 0 ? fixed : fixed.left(dot);
    const QString frac_part = dot < 0 ? QString() : fixed.mid(dot);
    // Works from the right: "1234567" becomes "1234,567", then "1,234,567". Stopping at 0 avoids a
    // leading comma.
    for (int i = int_part.size() - 3; i > 0; i -= 3)
        int_part.insert(i, QLatin1Char(','));
    return sign + int_part + frac_part;
}

QString format_tl(double value) {
    return format_grouped(value, 2) + QStringLiteral(" TL");
}

QString format_gr(double value) {
    return format_grouped(value, 2) + QStringLiteral(" gr");
}

// Unreadable text gives 0.0, so only `ok`, which may be null, tells it from a typed zero.
double parse_screen_amount(const QString& text, bool* ok) {
    const NumberReading r = read_money(text, QStringLiteral("Tutar"));
    if (ok) *ok = r.ok();
    return r.value.value_or(0.0);
}
