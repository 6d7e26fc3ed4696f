/*
 * Works out past stock by rewinding: the balance at an earlier instant is the present holdings
 * with the later movements undone. standard_instants gives the instants, stock_point builds the
 * figures for one of them, and the percentage and line functions compare two sets of figures as
 * rich text. No state is kept, so the movements passed in must cover exactly the span from the
 * instant to the moment the holdings were read.
 */
#include "domain/report_stock.h"

#include "domain/amount_format.h"
#include "models/sarrafiye_catalogue.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstdio>

namespace report_stock {

// The seconds and milliseconds of `now` are kept: from 14:03:05 on the 10th, one day back is
// 23:59:05 on the 9th.
QDateTime past_instant(const QDateTime& now, int days_back) {
    const QTime t = now.time();
    return QDateTime(now.date().addDays(-days_back), QTime(23, 59, t.second(), t.msec()));
}

QVector<std::pair<QString, QDateTime>> standard_instants(const QDateTime& now) {
    // Paired with stock_report_keys by position, so a key added or moved there needs the same
    // change here, and there may be no more than five. 0 means `now` itself.
    static const int DAYS[] = {0, 1, 7, 30, 365};
    QVector<std::pair<QString, QDateTime>> out;
    const QStringList& keys = stock_report_keys();
    for (qsizetype i = 0; i < keys.size(); ++i)
        out.push_back({keys[i], DAYS[i] == 0 ? now : past_instant(now, DAYS[i])});
    return out;
}

// Undoing reverses the signs: later purchases and journal entries come off, later sales go back
// on. With 100 g now and 30 bought, 10 sold and 5 journalled since, the balance then was 75 g.
double gram_balance(const StockHoldings& now, const StockMovements& after) {
    return now.grams - after.purchased_gr + after.sold_gr - after.journal_gr;
}

double has_balance(const StockHoldings& now, const StockMovements& after) {
    return now.has_grams - after.purchased_has + after.sold_has - after.journal_has;
}

// Names that normalize alike share one count. A missing name starts at 0, so a coin sold out since
// still appears: none now and 2 sold later gives 2.
CoinCounts coin_counts(const StockHoldings& now, const StockMovements& after) {
    CoinCounts counts;
    for (const CoinQuantity& c : now.coins)
        counts[normalize_name(c.name)] += c.quantity;
    for (const CoinQuantity& c : after.coins_purchased)
        counts[normalize_name(c.name)] -= c.quantity;
    for (const CoinQuantity& c : after.coins_sold)
        counts[normalize_name(c.name)] += c.quantity;
    for (const CoinQuantity& c : after.coins_journal)
        counts[normalize_name(c.name)] -= c.quantity;
    return counts;
}

StockPoint stock_point(const StockHoldings& now, const StockMovements& after) {
    // Filled by position: gross and fine grams are both doubles, so swapping them would still
    // compile.
    return {gram_balance(now, after), coin_counts(now, after), has_balance(now, after)};
}

double percent_change(double current, double previous) {
    // With no base to divide by, the change reads as 0 and change_line shows it flat. Dividing by
    // the absolute value keeps the direction for a negative base: -10 to -5 is +50.
    if (previous == 0.0) return 0.0;
    return (current - previous) / std::fabs(previous) * 100.0;
}

double coin_percent(int current, int previous) {
    const int diff = current - previous;
    // A rise from zero counts as 100 percent whatever its size; otherwise 4 to 5 gives 25.
    if (previous == 0) return diff > 0 ? 100.0 : 0.0;
    return double(diff) / double(previous) * 100.0;
}

double round_half_even(double v) {
    const double down = std::floor(v);
    const double rest = v - down;
    if (rest < 0.5) return down;
    if (rest > 0.5) return down + 1.0;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

QString fixed_half_even(double v, int decimals) {
    // glibc's printf rounds the exact binary value, ties to even.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    QString out = QString::fromLatin1(buf);
    // A value that rounds to zero is shown without a sign.
    if (out.startsWith(QLatin1Char('-')) &&
        !out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.remove(0, 1);
    return out;
}

Trend trend_of(double value) {
    if (value > 0) return Trend::Up;
    if (value < 0) return Trend::Down;
    return Trend::Flat;
}

QString trend_icon(Trend t) {
    switch (t) {
    case Trend::Up:
        return QStringLiteral("▲");
    case Trend::Down:
        return QStringLiteral("▼");
    case Trend::Flat:
        break;
    }
    return QStringLiteral("➖");
}

QString trend_color(Trend t) {
    switch (t) {
    case Trend::Up:
        return QStringLiteral("#28a745");
    case Trend::Down:
        return QStringLiteral("#dc3545");
    case Trend::Flat:
        break;
    }
    return QStringLiteral("gray");
}

QStringList coin_line_names(const CoinCounts& current, const CoinCounts& previous) {
    QSet<QString> seen;
    QStringList names;
    for (const CoinCounts* m : {&current, &previous})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                names << it.key();
            }
    // Code-point order first, so that names outside the fixed list keep it after the re-sort.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // QString's own < compares UTF-16 units, which would order characters beyond the basic
        // plane differently.
        const auto ua = a.toUcs4(), ub = b.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    sort_report_groups(names);
    return names;
}

QString coin_line(const QString& name, int current, int previous) {
    const int diff = current - previous;
    const Trend t = trend_of(diff);
    const double pct = std::fabs(coin_percent(current, previous));
    // One arg call fills all six places in a single pass, so a coin name containing "%2" is not
    // filled again. The extra % before %6 prints as the percent sign. The icon and colour carry
    // the direction, so the percentage has no sign.
    return QStringLiteral("<b>%1</b> = <b>%2</b> <span style='color:#777;'>(%3)</span> "
                          "<span style='color:%4; font-weight:bold;'>%5 %%6</span>")
        .arg(name.toHtmlEscaped(), QString::number(current), QString::number(previous),
             trend_color(t), trend_icon(t), fixed_half_even(round_half_even(pct), 0));
}

QStringList coin_lines(const CoinCounts& current, const CoinCounts& previous) {
    QStringList out;
    for (const QString& name : coin_line_names(current, previous))
        out << coin_line(name, current.value(name, 0), previous.value(name, 0));
    return out;
}

QString change_line(double percent) {
    return QStringLiteral("%1 %%2 (Önceki Dönem)")
        .arg(trend_icon(trend_of(percent)), fixed_half_even(std::fabs(percent), 1));
}

QString has_text(double has_grams) {
    return format_gr(has_grams) + QStringLiteral(" has");
}

QString raw_text(double grams) {
    return format_gr(grams) + QStringLiteral(" brüt");
}

QString signed_gr(double grams) {
    const QString text = format_gr(grams);
    // format_gr shows a value that rounds to zero without a sign.
    return text.startsWith(QLatin1Char('-')) || format_gr(0.0) == text ? text
                                                                       : QLatin1Char('+') + text;
}

QStringList comparison_lines(const QDate& first, const StockPoint& start, const QDate& last,
                             const StockPoint& end) {
    const auto figures = [](const QDate& day, const StockPoint& p) {
        return QStringLiteral("<b>%1</b>: %2 · %3")
            .arg(day.toString(QStringLiteral("dd.MM.yyyy")), has_text(p.has_gram),
                 raw_text(p.gram));
    };
    // The trend is taken from hundredths of a gram, so a change of 0.004 g rounds to 0 and stays
    // gray.
    const double has_change = end.has_gram - start.has_gram;
    // The colour follows the fine gold, as the percentage does.
    const Trend t = trend_of(std::round(has_change * 100.0));
    return {figures(first, start), figures(last, end),
            QStringLiteral("<b>Değişim</b>: <span style='color:%1; font-weight:bold;'>%2 has · "
                           "%3 brüt</span>")
                .arg(trend_color(t), signed_gr(has_change), signed_gr(end.gram - start.gram))};
}

// Going from 4 to 6 appends "· +2 adet"; a negative difference brings its own minus, so only the
// plus is added by hand.
QString coin_change_line(const QString& name, int current, int previous) {
    const int diff = current - previous;
    return coin_line(name, current, previous) +
           QStringLiteral(" <span style='color:%1;'>· %2%3 adet</span>")
               .arg(trend_color(trend_of(diff)), diff > 0 ? QStringLiteral("+") : QString())
               .arg(diff);
}

QStringList coin_change_lines(const CoinCounts& current, const CoinCounts& previous) {
    QStringList out;
    for (const QString& name : coin_line_names(current, previous))
        out << coin_change_line(name, current.value(name, 0), previous.value(name, 0));
    return out;
}

} // namespace report_stock
