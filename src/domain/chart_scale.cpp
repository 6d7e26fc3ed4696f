/*
 * Turns report values into axis ticks and caption texts. value_ticks and day_ticks place the
 * labels, while point_text and the two summaries word single points and totals. Amounts pass
 * through format_tl or format_gr, so axis, tooltip and summary show them alike. Nothing is kept
 * between calls. Days are counted as indices from a first date, and the same index gives a day's
 * tick position and its tooltip date.
 */
#include "domain/chart_scale.h"

#include "domain/amount_format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace chart_scale {

QString amount_text(double value, Unit unit) {
    return unit == Unit::Money ? format_tl(value) : format_gr(value);
}

QVector<Tick> value_ticks(double lo, double hi, Unit unit, bool from_zero, int max_steps) {
    // A NaN or infinite bound would spoil the step and the loop limits, so the range becomes 0..0
    // and is widened below.
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0;
    if (hi < lo) std::swap(lo, hi);
    if (from_zero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (hi == lo) {
        // A flat line gets a band around it: 5 % of its size, or up to 1 around 0 (from 0
        // upwards when the axis starts at 0).
        const double half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.05;
        if (!from_zero) lo -= half;
        hi += half;
    }
    max_steps = std::max(max_steps, 1);
    // For 0..1234 in 5 steps, raw is 246.8 and magnitude 100; 250 is the first candidate to reach
    // it, giving labels 0 to 1250.
    const double raw = (hi - lo) / max_steps;
    // Below a hundredth two labels would show the same text.
    const double magnitude = std::max(std::pow(10.0, std::floor(std::log10(raw))), 0.01);
    // Used when raw exceeds 5 times the magnitude: a raw of 700 gives a step of 1000.
    double step = 10.0 * magnitude;
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        if (m == 2.5 && magnitude < 1.0) continue; // 0.25 would show as "0.25", 0.025 not
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    }
    // Rounding both ends outward can add a step beyond max_steps: 90..590 in 5 steps runs from 0
    // to 600 in six.
    const double start = std::floor(lo / step);
    const double end = std::ceil(hi / step);
    QVector<Tick> out;
    for (double i = start; i <= end; i += 1.0) {
        double v = i * step;
        if (v == 0.0) v = 0.0; // no "-0"
        out.push_back({v, amount_text(v, unit)});
    }
    return out;
}

QVector<Tick> day_ticks(const QDate& first, int days, int max_labels) {
    QVector<Tick> out;
    if (!first.isValid() || days <= 0) return out;
    max_labels = std::max(max_labels, 1);
    int step = 0;
    for (const int s : {1, 2, 3, 5, 7, 14, 30, 61, 91, 182, 365}) {
        // The rounded-up quotient is the number of labels: 31 days with at most 8 give 11 at step
        // 3 and 7 at step 5, so 5 is taken.
        if ((days + s - 1) / s <= max_labels) {
            step = s;
            break;
        }
    }
    // Ranges too long even for 365 are divided evenly: 4000 days with 8 labels give a step of 500.
    if (step == 0) step = (days + max_labels - 1) / max_labels;
    const QDate last = first.addDays(days - 1);
    const QString format =
        first.year() == last.year() ? QStringLiteral("dd.MM") : QStringLiteral("dd.MM.yy");
    for (int i = 0; i < days; i += step)
        out.push_back({double(i), first.addDays(i).toString(format)});
    return out;
}

QString point_text(const QDate& first, int index, double value, Unit unit) {
    return first.addDays(index).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": ") +
           amount_text(value, unit);
}

QString money_summary(const QVector<double>& sales, const QVector<double>& purchases) {
    const double sold = std::accumulate(sales.cbegin(), sales.cend(), 0.0);
    const double bought = std::accumulate(purchases.cbegin(), purchases.cend(), 0.0);
    return QStringLiteral("Toplam Ciro: %1   Toplam Bozma: %2")
        .arg(format_tl(sold), format_tl(bought));
}

QString stock_summary(const QDate& first, const QVector<double>& has_grams) {
    if (has_grams.isEmpty() || !first.isValid()) return QStringLiteral("-");
    const QString format = QStringLiteral("dd.MM.yyyy");
    const double start = has_grams.first();
    const double end = has_grams.last();
    const double change = end - start;
    // The plus is dropped when the rise is too small to show in the formatted text.
    const QString sign =
        change > 0.0 && format_gr(change) != format_gr(0.0) ? QStringLiteral("+") : QString();
    return QStringLiteral("%1: %2   %3: %4   Değişim: %5%6")
        .arg(first.toString(format), format_gr(start),
             first.addDays(has_grams.size() - 1).toString(format), format_gr(end), sign,
             format_gr(change));
}

} // namespace chart_scale
