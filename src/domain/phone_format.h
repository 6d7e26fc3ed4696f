#pragma once

#include <QString>
#include <optional>

// The mobile number as the customer dialog keeps it while it is typed: only digits, always
// beginning with "05", at most eleven digits, grouped 4-3-2-2 like "05XX XXX XX XX". A whole
// number written another way ("+90 532 ...", "0090532...", "5321234567") becomes its
// "05..." form; digits beginning otherwise are dropped and "05" stays.
QString format_phone(const QString& text);

// The eleven digits "05XXXXXXXXX" of a whole mobile number written with its leading zero or
// its country code ("0532 123 45 67", "+90 532 123 45 67", "0090 532..."), or nothing.
std::optional<QString> full_mobile_number(const QString& text);

// The field after an edit. `automatic_digits` counts the leading digits of "05" that the
// program put there rather than the cashier: 2 when the field opened empty or was cleared,
// 1 when the cashier typed a "0" over it and the rule added the "5", else 0. A whole number
// typed or pasted after them then replaces them instead of following them ("05" +
// "05321234567" is "0532 123 45 67"). The count is updated for the next edit.
QString phone_after_edit(const QString& text, int& automatic_digits);

// What may stand in the phone field: digits and the marks a number is written with. An
// edit that brings in anything else (a letter) is refused and leaves the field as it was.
inline constexpr const char PHONE_CHARACTERS[] = "[0-9 +()./-]*";
