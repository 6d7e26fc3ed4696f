/*
 * Strips one shared list of separators from searches, SQL columns and in-memory phones, so that
 * all three compare alike.
 */
#include "database/customer_search_terms.h"

namespace customer_search_terms {

namespace {

// What a phone number may be written with besides its digits.
const QString PHONE_SEPARATORS = QStringLiteral(" -().+/");

} // namespace

QString phone_digits_of_search(const QString& search) {
    QString digits;
    for (const QChar c : search) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        else if (!PHONE_SEPARATORS.contains(c))
            return {};
    }
    return digits;
}

QString phone_digits_sql(const QString& column) {
    QString sql = column;
    // Each pass wraps the last in another REPLACE; separators enter the SQL literal unescaped, so
    // the list must not gain a quote.
    for (const QChar c : PHONE_SEPARATORS)
        sql = QStringLiteral("REPLACE(%1, '%2', '')").arg(sql, c);
    return sql;
}

bool phone_holds(const QString& phone, const QString& digits) {
    // An empty string is contained in any text, so without this a name search would match every
    // phone.
    if (digits.isEmpty()) return false;
    QString bare;
    bare.reserve(phone.size());
    for (const QChar c : phone)
        if (!PHONE_SEPARATORS.contains(c)) bare.append(c);
    return bare.contains(digits);
}

} // namespace customer_search_terms
