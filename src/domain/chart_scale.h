#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// The scales and texts of the report charts: where the axes put their labels and what the
// labels and summaries say. Pure functions over plain values.
namespace chart_scale {

struct Tick {
    double value = 0.0;
    QString label;
};

enum class Unit { Money, Grams };

// The value axis over lo..hi: labels at a round step (1, 2, 2.5 or 5 times a power of ten,
// never below 0.01), from at or below lo to at or above hi, at most about `max_steps` steps.
// With `from_zero` the axis also reaches 0. An empty range (lo == hi) is widened around it.
QVector<Tick> value_ticks(double lo, double hi, Unit unit, bool from_zero, int max_steps = 5);

// The day axis of `days` days from `first`: day indices every few days (1, 2, 3, 5, 7, 14,
// 30, 61, 91, 182 or 365, the smallest giving at most `max_labels`), labelled "dd.MM", or
// "dd.MM.yy" when the days fall in more than one year. The first day always has its label.
QVector<Tick> day_ticks(const QDate& first, int days, int max_labels = 8);

// "1,234.56 TL" or "1,234.56 gr".
QString amount_text(double value, Unit unit);

// A point's text for its tooltip: "05.03.2026: 1,234.56 TL".
QString point_text(const QDate& first, int index, double value, Unit unit);

// The line under the money chart: "Toplam Ciro: 1,234.56 TL   Toplam Bozma: 789.00 TL".
QString money_summary(const QVector<double>& sales, const QVector<double>& purchases);

// The line under the stock chart: "01.03.2026: 8,505.00 gr   05.03.2026: 8,600.00 gr
// Değişim: +95.00 gr"; "-" when there are no days.
QString stock_summary(const QDate& first, const QVector<double>& has_grams);

} // namespace chart_scale
