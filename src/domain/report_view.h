#pragma once

#include "models/report_records.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <utility>

// The rules of the reports page that need no widget: period presets, card layout by width,
// the totals of a sales or purchase list and the texts of its cells.
namespace report_view {

// Start and end date for a period entry ("Bugün", "Bu Hafta", "Bu Ay", "Bu Yıl"); "Tümü" and
// any other text keep the given dates.
std::pair<QDate, QDate> period_dates(const QString& period, const QDate& today, const QDate& start,
                                     const QDate& end);

// The first and last instant of a sales or purchase report over whole days.
QDateTime day_start(const QDate& d); // 00:00:00
QDateTime day_end(const QDate& d);   // 23:59:59

enum class CardGrid { Figures, Stock };
// Columns of a card grid at page width w: 1, 2 or 4.
int card_columns(int width, CardGrid grid);

// Totals of a sales or purchase list, and the coin tally by product name.
struct LineTotals {
    double total = 0.0;                        // turnover, or payment
    double profit = 0.0;                       // sales only: worked pieces' line profits
    double coins = 0.0;                        // line totals of "Sarrafiye" lines
    qint64 count = 0;                          // pieces
    QVector<std::pair<QString, qint64>> tally; // by name, in code-point order
};
LineTotals line_totals(const QVector<ReportLine>& lines);

bool is_coin(const ReportLine& line);
double line_total(const ReportLine& line);  // price × quantity
double line_profit(const ReportLine& line); // profit per unit × quantity

// Cell texts.
QString date_cell(const QDateTime& when);    // "%d.%m.%Y %H:%M"
QString weight_cell(const ReportLine& line); // "12.50 gr", or "-" for coins and 0
QString profit_cell(const ReportLine& line); // amount, or "-" for coins

// "Özel Aralık: 01.03.2026 - 05.03.2026"
QString comparison_title(const QDateTime& start, const QDateTime& end);

} // namespace report_view
