#pragma once

#include <QString>

// The mobile number as the customer dialog keeps it while it is typed: only digits, always
// beginning with "05" (anything else is dropped and "05" stays), at most eleven digits,
// grouped 4-3-2-2 like "05XX XXX XX XX".
QString format_phone(const QString& text);
