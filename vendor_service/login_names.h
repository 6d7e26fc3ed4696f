#pragma once

#include <QString>

namespace login_names {

constexpr int MAX_LENGTH = 64;

// A login name is at most MAX_LENGTH characters without white space, control characters or
// quotes, so it always fits on one log line and in one word of a list.
bool is_valid(const QString& name);

// Lower-case ASCII slug of a shop name ("Mağaza Kuyumcu" -> "magaza-kuyumcu"); empty when the
// name has no letter or digit.
QString shop_prefix_from_name(const QString& name);

// A shop prefix: lower-case ASCII letters, digits, "-" and "_", starting with a letter or
// digit, at most 32 characters, and no "." (the program shows what follows the first ".").
bool is_valid_shop_prefix(const QString& prefix);

} // namespace login_names
