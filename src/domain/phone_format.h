#pragma once

#include <QString>
#include <optional>

// The mobile number as the customer dialog keeps it while it is typed: only digits, always
// beginning with "05", at most eleven digits, grouped 4-3-2-2 like "05XX XXX XX XX". A whole
// number written another way ("+90 532 ...", "0090532...", "5321234567") becomes its
// "05..." form; digits beginning otherwise are dropped and "05" stays; "0" alone stays "0",
// the first digit of a number being typed over the field.
QString format_phone(const QString& text);

// The eleven digits "05XXXXXXXXX" of a whole mobile number written with its leading zero or
// its country code ("0532 123 45 67", "+90 532 123 45 67", "0090 532..."), or nothing.
std::optional<QString> full_mobile_number(const QString& text);

// The field after an edit. `automatic_prefix` says that the leading "05" is the one the
// program put there (the field opened empty, or was cleared); a whole number typed or
// pasted after it then replaces it instead of following it ("05" + "05321234567" is
// "0532 123 45 67"). The flag is updated for the next edit.
QString phone_after_edit(const QString& text, bool& automatic_prefix);

// What may stand in the phone field: digits and the marks a number is written with. An
// edit that brings in anything else (a letter) is refused and leaves the field as it was.
inline constexpr const char PHONE_CHARACTERS[] = "[0-9 +()./-]*";
