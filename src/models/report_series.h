#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVector>

// The day-by-day figures behind the report charts, as plain values. Each list holds one value
// per local day from `first` on, a day without any movement included (as 0 for the money).

// Turnover and buy-back payments per day, each net of the returns made on that day.
struct MoneyByDay {
    QDate first;
    QVector<double> sales;     // sale line totals less sale returns
    QVector<double> purchases; // buy-back line totals less buy-back returns
};

// The worked pieces held at the end of each day: raw grams and their fine gold (weight ×
// purity × pieces).
struct StockByDay {
    QDate first;
    QVector<double> grams;
    QVector<double> has_grams;
};

// One chart request's result.
struct ChartData {
    MoneyByDay money;
    StockByDay stock;
    QString error; // empty when the read succeeded
};

Q_DECLARE_METATYPE(ChartData)
