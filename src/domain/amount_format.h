#pragma once

#include <QString>

// Amounts on screen: "," between thousands and "." before the decimals, whatever the
// system locale ("2,950.45"). Cart cells, weights and purities use plain "%.Nf" instead.
QString format_grouped(double value, int decimals = 2);
QString format_tl(double value); // "2,950.45 TL"
QString format_gr(double value); // "12.50 gr" (grouped as amounts)

// Text read back from the screen or typed as an amount, by the money reader (read_money):
// "2,950.45 TL" and "2.950,45" are both 2950.45. Returns false in *ok, and 0, when the text
// is refused.
double parse_screen_amount(const QString& text, bool* ok = nullptr);
