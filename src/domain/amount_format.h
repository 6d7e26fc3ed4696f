#pragma once

#include <QString>

// Amounts on screen: "," between thousands and "." before the decimals, whatever the
// system locale ("2,950.45"). Cart cells, weights and purities use plain "%.Nf" instead.
QString format_grouped(double value, int decimals = 2);
QString format_tl(double value); // "2,950.45 TL"
QString format_gr(double value); // "12.50 gr" (grouped as amounts)

// Text read back from the screen: every "," and " TL" removed, then parsed. A comma is
// never a decimal comma. Returns false in *ok when the rest is not a number.
double parse_screen_amount(const QString& text, bool* ok = nullptr);
