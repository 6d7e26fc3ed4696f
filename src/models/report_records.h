#pragma once

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>
#include <utility>

// What a report worker reads and hands to the reports page, as plain values.

// The three reports a worker computes.
enum class ReportType { Sales, Purchase, Stock };

// The report's name on console lines: "sales", "purchase" or "stock".
inline QString report_type_name(ReportType type) {
    switch (type) {
    case ReportType::Sales:
        return QStringLiteral("sales");
    case ReportType::Purchase:
        return QStringLiteral("purchase");
    case ReportType::Stock:
        break;
    }
    return QStringLiteral("stock");
}

// One sale item of the sales or purchase report. Name, category and weight are the product's
// present values; only the price is a snapshot of the transaction.
struct ReportLine {
    qint64 item_id = 0; // the sale item's own id: orders the lines of one sale
    qint64 sale_id = 0; // the receipt of the line's checkout can be printed again
    qint64 product_id = 0;
    QDateTime date;
    QString product_name;
    QString category;
    double weight_gr = 0.0; // grams per piece; an empty weight reads as 0
    int quantity = 0;
    double price = 0.0;       // TL per piece at the time of the transaction
    double profit_unit = 0.0; // an empty profit reads as 0
    bool is_return = false;   // a line of a return (sale_id is the return's own)
};

// Where the next page of a report's lines starts: after this line, in the order newest date
// first, then the later sale, then the later item. The date is kept as the database gave it,
// so that it is bound back exactly (SQLite's text has digits a QDateTime drops).
struct ReportPageKey {
    QVariant date;
    qint64 sale_id = 0;
    qint64 item_id = 0;
};

// One page of a report's lines and where the next one starts (none: this was the last).
struct ReportPage {
    QVector<ReportLine> lines;
    std::optional<ReportPageKey> next;
};

// The sums of all lines of a sales or purchase report (or of its returns), from the database's
// sums rather than from the lines the page holds. Lines whose product is gone or another
// shop's count nowhere, as they show nowhere.
struct ReportTotals {
    double turnover = 0.0; // price × quantity of every line (the payment, for purchases)
    double profit = 0.0;   // profit per unit × quantity of the lines that are no coin
    double coins = 0.0;    // price × quantity of the "Sarrafiye" lines
    qint64 count = 0;      // pieces
    qint64 lines = 0;      // lines
    // Grams of the worked pieces (neither "Sarrafiye" nor without a category): weight ×
    // quantity, and their fine gold, weight × purity × quantity. Present weights and purities.
    double grams = 0.0;
    double has_grams = 0.0;
    QVector<std::pair<QString, qint64>> tally; // coin pieces by name, in code-point order
};

// Coin counts by report group ("Çeyrek", "Yarım", ...); may be negative.
using CoinCounts = QMap<QString, int>;

// Grams and coins held at one instant.
struct StockPoint {
    double gram = 0.0; // raw grams of the worked pieces
    CoinCounts sarrafiye;
    double has_gram = 0.0; // their fine gold: weight times purity
};

// The keys of the standard stock report, in the order they are computed.
inline const QStringList& stock_report_keys() {
    static const QStringList keys = {QStringLiteral("current"), QStringLiteral("daily"),
                                     QStringLiteral("weekly"), QStringLiteral("monthly"),
                                     QStringLiteral("yearly")};
    return keys;
}

struct StockReport {
    QString mode; // "standard" or "custom"
    // Standard form: one point per key of stock_report_keys().
    QMap<QString, StockPoint> data;
    // Comparison form.
    double bal_start = 0.0;
    double bal_end = 0.0;
    double has_start = 0.0;
    double has_end = 0.0;
    CoinCounts s_start;
    CoinCounts s_end;
    std::pair<QDateTime, QDateTime> dt_range;
};

// What the data layer reads for the stock report; the arithmetic is the domain's.
struct CoinQuantity {
    QString name; // the product's own name ("Yeni Çeyrek")
    int quantity = 0;
};

// The shop's stock now: grams of worked pieces and coin counts by product name.
struct StockHoldings {
    double grams = 0.0;
    double has_grams = 0.0;
    QVector<CoinQuantity> coins;
};

// What changed the stock after one instant (strictly later): the sale items that the stock
// journal does not cover, split by transaction type, and the journal's own changes (signed:
// what they added to the stock).
struct StockMovements {
    double purchased_gr = 0.0;
    double sold_gr = 0.0;
    double purchased_has = 0.0; // fine gold of the grams beside
    double sold_has = 0.0;
    QVector<CoinQuantity> coins_purchased;
    QVector<CoinQuantity> coins_sold;
    double journal_gr = 0.0;
    double journal_has = 0.0;
    QVector<CoinQuantity> coins_journal;
};

// One worker's result: the lines of a sales or purchase report, or the stock report.
struct ReportResult {
    ReportType type = ReportType::Sales;
    QVector<ReportLine> lines;         // sales and purchase: the first page of the period's lines
    std::optional<ReportPageKey> more; // where the next page starts; none: `lines` are all
    ReportTotals totals;               // of all the period's lines
    QVector<ReportLine> returns; // sales and purchase: the returns of the period, on their own
    ReportTotals return_totals;  // of the returns
    StockReport stock;           // stock (mode empty otherwise)
    QString error;               // empty when the run succeeded
};

Q_DECLARE_METATYPE(ReportType)
Q_DECLARE_METATYPE(ReportResult)
Q_DECLARE_METATYPE(ReportPage)
