#pragma once

#include <QString>
#include <optional>

// What a typed number reads as: its value, or the Turkish text that says why it was refused
// ("Tutar" alanı: "1,2,3" geçerli bir sayı değil.). Every typed number goes through one of
// the two readers below, so Turkish and English habits both store the intended figure.
struct NumberReading {
    std::optional<double> value;
    QString error;

    bool ok() const { return value.has_value(); }
};

// Money (amounts, rates, totals, profit, discount). The last "," or "." followed by one or
// two digits at the end is the decimal mark ("2.500,50", "2,500.50" and "2500,50" are
// 2500.50); a separator followed by exactly three digits groups thousands ("1,500" and
// "1.500" are 1500). Groups must be of one separator and three digits each, the decimal mark
// the other separator. A leading "-" or "+" and a trailing "TL" are allowed.
NumberReading read_money(const QString& text, const QString& field);

// Measures (grams, purity, labour, quantities): "," and "." both mark the decimals ("0,916"
// is 0.916); a second separator is refused. A leading "-" or "+" is allowed.
NumberReading read_measure(const QString& text, const QString& field);

// The reading itself when it is refused or lies within low..high; otherwise refused with a
// text naming the field and the range as given (already formatted for the field).
NumberReading within_range(const NumberReading& reading, double low, double high,
                           const QString& field, const QString& low_text, const QString& high_text);
