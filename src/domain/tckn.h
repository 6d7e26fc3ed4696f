#pragma once

#include <QString>
#include <optional>

// The Turkish identity number (TCKN) a buy-back's seller gives: eleven digits, the first not
// 0, the last two check digits over the first nine and ten.
namespace tckn {

enum class Problem {
    Empty,
    NotDigits,   // a letter or a mark among the digits
    WrongLength, // not eleven digits
    LeadingZero,
    TenthDigit,    // d10 is not ((d1+d3+d5+d7+d9)*7 - (d2+d4+d6+d8)) mod 10
    EleventhDigit, // d11 is not (d1+...+d10) mod 10
};

// The number's problem, or nothing when it is a valid TCKN. Spaces around it are ignored.
std::optional<Problem> check(const QString& text);

// What the cashier reads when the number is refused.
QString message(Problem problem);

// As the receipt prints it: every digit but the last four hidden ("*******0146"). Personal
// data on paper the customer may leave at the counter.
QString masked(const QString& number);

} // namespace tckn
