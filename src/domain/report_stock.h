#pragma once

#include "models/report_records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

// The arithmetic of the stock report and of its cards: instants, balances, coin tallies,
// percentages and the texts built from them. Pure functions over plain values.
namespace report_stock {

// The instant `days_back` whole days before now, at 23:59 with now's seconds and
// milliseconds kept.
QDateTime past_instant(const QDateTime& now, int days_back);

// The five instants of the standard report, keyed as stock_report_keys(): now, then the
// ends of the days 1, 7, 30 and 365 days back.
QVector<std::pair<QString, QDateTime>> standard_instants(const QDateTime& now);

// Grams held at an instant: stock now less what was bought back after it plus what was sold,
// less what the journal's changes after it added.
double gram_balance(const StockHoldings& now, const StockMovements& after);

// The same in fine gold (has grams).
double has_balance(const StockHoldings& now, const StockMovements& after);

// Coin counts at an instant by report group: stock now, less bought back, plus sold after it,
// less the journal's changes after it.
CoinCounts coin_counts(const StockHoldings& now, const StockMovements& after);

StockPoint stock_point(const StockHoldings& now, const StockMovements& after);

// Change from previous to current in per cent of the previous value's size; 0.0 when the
// previous value is 0. Dividing by the size keeps the sign with the direction of the change
// when a reconstructed past balance is negative.
double percent_change(double current, double previous);

// Percentage of a coin line: previous 0 gives 100.0 for a rise and 0.0 otherwise.
double coin_percent(int current, int previous);

// Whole number nearest to v, halves to the even neighbour (12.5 gives 12, 13.5 gives 14).
double round_half_even(double v);

// v with `decimals` decimals, a tie in the binary value going to the even digit (0.25 gives
// "0.2"), so the shown percentage matches the rounding of whole numbers above.
QString fixed_half_even(double v, int decimals);

enum class Trend { Up, Down, Flat };
Trend trend_of(double value);
QString trend_icon(Trend t);  // "▲", "▼", "➖"
QString trend_color(Trend t); // green, red, gray

// All names of both mappings in report order: the seven groups first, in their fixed order,
// then any other name by code points.
QStringList coin_line_names(const CoinCounts& current, const CoinCounts& previous);

// One rich-text coin line of a stock card.
QString coin_line(const QString& name, int current, int previous);

// The coin lines of a stock card: current counts against previous ones.
QStringList coin_lines(const CoinCounts& current, const CoinCounts& previous);

// The change line of a stock card: "▲ %12.5 (Önceki Dönem)".
QString change_line(double percent);

// A stock card's figure in fine gold, "8,505.12 gr has", and its raw grams beneath it,
// "11,870.00 gr brüt".
QString has_text(double has_grams);
QString raw_text(double grams);

// Grams with their sign, "+7.50 gr" or "-2.00 gr" ("0.00 gr" for none).
QString signed_gr(double grams);

// The comparison's figures, one rich-text line each: the start date's has and raw grams,
// the end date's, and the change between them.
QStringList comparison_lines(const QDate& first, const StockPoint& start, const QDate& last,
                             const StockPoint& end);

// A coin line of the comparison: the coin line with the change in pieces after it
// ("... ▼ %50 · -1 adet").
QString coin_change_line(const QString& name, int current, int previous);
QStringList coin_change_lines(const CoinCounts& current, const CoinCounts& previous);

} // namespace report_stock
