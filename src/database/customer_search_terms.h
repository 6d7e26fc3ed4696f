#pragma once

// How a customer search reads phone numbers, shared by the full list and the paged one, in
// SQL and for rows compared in memory.

#include <QString>

namespace customer_search_terms {

// The digits a search looks for in phone numbers: those of a search made of digits and phone
// separators only ("0532 123", "(0532)"); empty for any other search, whose stray digits
// ("Ayşe 2") would otherwise find every phone holding them.
QString phone_digits_of_search(const QString& search);

// The column with the phone separators taken out, the same on both databases.
QString phone_digits_sql(const QString& column);

// What `phone_digits_sql(phone) LIKE contains_pattern(digits)` answers, for a row in memory
// (a NULL or empty phone holds nothing).
bool phone_holds(const QString& phone, const QString& digits);

} // namespace customer_search_terms
