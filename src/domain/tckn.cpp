/*
 * Checks an identity number step by step and returns the first problem found, which message()
 * turns into text. The order matters: the digit array is filled only once the text is known to be
 * exactly eleven ASCII digits. masked() does not call check() and takes text of any length.
 */
#include "domain/tckn.h"

namespace tckn {

std::optional<Problem> check(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Problem::Empty;
    for (QChar c : t)
        // isDigit() would take Arabic-Indic and other digits too.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Problem::NotDigits;
    if (t.size() != 11) return Problem::WrongLength;
    int d[11];
    for (int i = 0; i < 11; ++i)
        d[i] = t[i].unicode() - '0';
    if (d[0] == 0) return Problem::LeadingZero;
    // Array indexes start at 0, so `odd` holds the 1st, 3rd, 5th, 7th and 9th digits. For
    // 10000000146, odd is 2 and even 0: 14 mod 10 gives the tenth digit 4, and the first ten
    // digits sum to 6, the eleventh.
    const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
    const int even = d[1] + d[3] + d[5] + d[7];
    // The difference may be negative; C++'s % keeps the sign, the rule wants 0..9.
    if (((odd * 7 - even) % 10 + 10) % 10 != d[9]) return Problem::TenthDigit;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i];
    if (sum % 10 != d[10]) return Problem::EleventhDigit;
    return std::nullopt;
}

QString message(Problem problem) {
    switch (problem) {
    case Problem::Empty:
        return QStringLiteral("Satıcının T.C. kimlik numarası girilmedi.");
    case Problem::NotDigits:
        return QStringLiteral("T.C. kimlik numarası yalnız rakamlardan oluşur.");
    case Problem::WrongLength:
        return QStringLiteral("T.C. kimlik numarası 11 haneli olmalıdır.");
    case Problem::LeadingZero:
        return QStringLiteral("T.C. kimlik numarası 0 ile başlamaz.");
    case Problem::TenthDigit:
    case Problem::EleventhDigit:
        return QStringLiteral("T.C. kimlik numarası geçersiz: kontrol haneleri tutmuyor. "
                              "Lütfen numarayı kimlikten yeniden okuyun.");
    }
    return {};
}

QString masked(const QString& number) {
    const QString t = number.trimmed();
    // Four characters or fewer come back unmasked; "12345" becomes "*2345", so the length is kept.
    if (t.size() <= 4) return t;
    return QString(t.size() - 4, QLatin1Char('*')) + t.right(4);
}

} // namespace tckn
