/*
 * Holds the reports page's arithmetic and wording: dates for a chosen period, column counts, list
 * totals and cell texts. line_totals and the cell functions share is_coin, so a coin line is left
 * out of the profit sum and also shows "-" in its profit cell. Everything is computed from the
 * arguments.
 */
#include "domain/report_view.h"

#include "domain/amount_format.h"
#include "models/sarrafiye_catalogue.h"

#include <QMap>
#include <algorithm>

namespace report_view {

std::pair<QDate, QDate> period_dates(const QString& period, const QDate& today, const QDate& start,
                                     const QDate& end) {
    if (period == QStringLiteral("Bugün")) return {today, today};
    // dayOfWeek() is 1 on Monday, so the week starts there: a Wednesday (3) goes back two days.
    if (period == QStringLiteral("Bu Hafta"))
        return {today.addDays(-(today.dayOfWeek() - 1)), today};
    if (period == QStringLiteral("Bu Ay")) return {QDate(today.year(), today.month(), 1), today};
    if (period == QStringLiteral("Bu Yıl")) return {QDate(today.year(), 1, 1), today};
    return {start, end};
}

QDateTime day_start(const QDate& d) {
    return QDateTime(d, QTime(0, 0, 0));
}

QDateTime day_end(const QDate& d) {
    return QDateTime(d, QTime(23, 59, 59));
}

int card_columns(int width, CardGrid grid) {
    // The stock grid needs more room before it goes to four columns: at width 700 the figures get
    // 4 and the stock cards 2.
    const int four_from = grid == CardGrid::Figures ? 600 : 800;
    if (width < 500) return 1;
    if (width < four_from) return 2;
    return 4;
}

bool is_coin(const ReportLine& line) {
    return line.category == QLatin1String(SARRAFIYE_CATEGORY);
}

double line_total(const ReportLine& line) {
    return line.price * line.quantity;
}

double line_profit(const ReportLine& line) {
    return line.profit_unit * line.quantity;
}

LineTotals line_totals(const QVector<ReportLine>& lines) {
    LineTotals t;
    QMap<QString, qint64> tally;
    for (const ReportLine& l : lines) {
        const double total = line_total(l);
        // Coins count towards turnover and pieces but not profit: a coin line of 2 x 500 and a
        // worked piece at 3000 with profit 200 give total 4000, coins 1000, profit 200, count 3.
        if (is_coin(l)) {
            t.coins += total;
            // A name not seen before starts from 0, so repeated lines of one product add up in one
            // entry.
            tally[l.product_name] += l.quantity;
        } else {
            t.profit += line_profit(l);
        }
        t.total += total;
        t.count += l.quantity;
    }
    for (auto it = tally.cbegin(); it != tally.cend(); ++it)
        t.tally.push_back({it.key(), it.value()});
    // QMap orders by UTF-16 units; the list is in code-point order.
    std::stable_sort(t.tally.begin(), t.tally.end(), [](const auto& a, const auto& b) {
        const auto ua = a.first.toUcs4(), ub = b.first.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    return t;
}

QString date_cell(const QDateTime& when) {
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString weight_cell(const ReportLine& line) {
    // A weight of 0 shows as "-" like a coin's, not as "0.00 gr".
    if (is_coin(line) || line.weight_gr == 0.0) return QStringLiteral("-");
    return QString::number(line.weight_gr, 'f', 2) + QStringLiteral(" gr");
}

QString profit_cell(const ReportLine& line) {
    if (is_coin(line)) return QStringLiteral("-");
    return format_tl(line_profit(line));
}

QString comparison_title(const QDateTime& start, const QDateTime& end) {
    const QString f = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("Özel Aralık: %1 - %2").arg(start.toString(f), end.toString(f));
}

} // namespace report_view
