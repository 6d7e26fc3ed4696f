#pragma once

// The values the data generator gives its rows, as a jewellery shop holds them: each
// category with the purities, weights and labour its pieces have, barcodes with the stock
// entry's own prefixes, prices from the gold rate of the day, coin weights and customer
// amounts in the sizes a counter sees.

#include "domain/stock_rules.h"
#include "models/sarrafiye_catalogue.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>
#include <iterator>

namespace demo_values {

struct CategoryProfile {
    QString category;
    int weight;               // how often the category is drawn, against the others
    QVector<double> purities; // among the stock entry's purity choices
    double min_gr, max_gr;
    double min_labor, max_labor; // fraction of fine gold per gram
    QStringList styles;          // the piece's name after its carat
};

// The stock entry's twelve categories, in its order.
inline const QVector<CategoryProfile>& category_profiles() {
    static const QVector<CategoryProfile> profiles = {
        {QStringLiteral("Bilezik"),
         20,
         {0.916},
         5.0,
         40.0,
         0.015,
         0.060,
         {QStringLiteral("Burma Bilezik"), QStringLiteral("Hasır Bilezik"),
          QStringLiteral("Trabzon Hasır Bilezik"), QStringLiteral("Ajda Bilezik")}},
        {QStringLiteral("Yüzük"),
         15,
         {0.585, 0.750},
         1.5,
         8.0,
         0.150,
         0.300,
         {QStringLiteral("Tektaş Yüzük"), QStringLiteral("Beştaş Yüzük"),
          QStringLiteral("Baget Yüzük"), QStringLiteral("Erkek Yüzük")}},
        {QStringLiteral("Kolye"),
         12,
         {0.585, 0.750},
         2.0,
         20.0,
         0.120,
         0.250,
         {QStringLiteral("Su Yolu Kolye"), QStringLiteral("Harf Kolye"),
          QStringLiteral("Kalp Kolye"), QStringLiteral("Nazar Kolye")}},
        {QStringLiteral("Küpe"),
         12,
         {0.585, 0.750},
         1.0,
         6.0,
         0.150,
         0.300,
         {QStringLiteral("Halka Küpe"), QStringLiteral("Sallantılı Küpe"),
          QStringLiteral("Taşlı Küpe"), QStringLiteral("Çivili Küpe")}},
        {QStringLiteral("Zincir"),
         10,
         {0.585, 0.750, 0.916},
         3.0,
         30.0,
         0.060,
         0.150,
         {QStringLiteral("Forse Zincir"), QStringLiteral("Gurmet Zincir"),
          QStringLiteral("Singapur Zincir"), QStringLiteral("Halat Zincir")}},
        {QStringLiteral("Set"),
         4,
         {0.585, 0.750},
         15.0,
         60.0,
         0.150,
         0.250,
         {QStringLiteral("Taşlı Set"), QStringLiteral("Gelin Seti"),
          QStringLiteral("Su Yolu Set")}},
        {QStringLiteral("Alyans"),
         8,
         {0.585},
         2.0,
         8.0,
         0.100,
         0.200,
         {QStringLiteral("Düz Alyans"), QStringLiteral("Kum Dökme Alyans"),
          QStringLiteral("Taşlı Alyans")}},
        {QStringLiteral("Bileklik"),
         8,
         {0.585, 0.750},
         2.0,
         12.0,
         0.100,
         0.200,
         {QStringLiteral("Zincir Bileklik"), QStringLiteral("Su Yolu Bileklik"),
          QStringLiteral("İsimli Bileklik")}},
        {QStringLiteral("Saat"),
         2,
         {0.585, 0.750},
         20.0,
         60.0,
         0.080,
         0.150,
         {QStringLiteral("Kadın Altın Saat"), QStringLiteral("Erkek Altın Saat")}},
        {QStringLiteral("Has Altın"),
         4,
         {0.995},
         1.0,
         100.0,
         0.0,
         0.0,
         {QStringLiteral("Külçe Altın")}},
        {QStringLiteral("Hurda Altın"),
         3,
         {0.585, 0.750, 0.916},
         1.0,
         40.0,
         0.0,
         0.0,
         {QStringLiteral("Hurda")}},
        {QStringLiteral("Diğer"),
         2,
         {0.333, 0.585},
         0.5,
         10.0,
         0.100,
         0.250,
         {QStringLiteral("Kolye Ucu"), QStringLiteral("Broş"), QStringLiteral("Rozet")}},
    };
    return profiles;
}

// A category drawn by how often a shop holds it.
inline const CategoryProfile& draw_profile(QRandomGenerator& rng) {
    const QVector<CategoryProfile>& all = category_profiles();
    int total = 0;
    for (const CategoryProfile& p : all)
        total += p.weight;
    int pick = int(rng.bounded(total));
    for (const CategoryProfile& p : all) {
        if (pick < p.weight) return p;
        pick -= p.weight;
    }
    return all.first();
}

// "22 Ayar" for 0.916 and so on; fine gold is "24 Ayar".
inline QString carat_text(double purity) {
    if (purity >= 0.99) return QStringLiteral("24 Ayar");
    if (purity >= 0.9) return QStringLiteral("22 Ayar");
    if (purity >= 0.7) return QStringLiteral("18 Ayar");
    if (purity >= 0.5) return QStringLiteral("14 Ayar");
    return QStringLiteral("8 Ayar");
}

// The stock entry's code for a piece: its category prefix, "-", a number.
inline QString barcode(const QString& category, int number) {
    return stock_rules::barcode_prefix(category) + QLatin1Char('-') + QString::number(number);
}

// Fine-gold bars come in the sizes the refineries cast.
inline double bar_weight(QRandomGenerator& rng) {
    static const double SIZES[] = {1.0, 2.5, 5.0, 10.0, 20.0, 50.0, 100.0};
    return SIZES[rng.bounded(int(std::size(SIZES)))];
}

inline double round_to(double value, double step) {
    return std::round(value / step) * step;
}

// TL per gram of fine gold, `days_back` days ago: today's rate of the vendor stand-in, and
// lower the further back, as the lira price of gold rose about 45 % over a year.
inline constexpr double HAS_SELL_TODAY = 2955.0 * 1.002;
inline double has_sell_at(double days_back) {
    return HAS_SELL_TODAY / (1.0 + 0.45 * days_back / 365.0);
}
// The buy-back rate is the sell rate less the stand-in's spread.
inline double has_buy_at(double days_back) {
    return has_sell_at(days_back) * (1.0 - 0.004);
}

// A coin's price against a gram of fine gold (the stand-in's factors), and its weight.
inline double coin_factor(const QString& rate_key) {
    if (rate_key.startsWith(QLatin1String("CEYREK")))
        return rate_key.endsWith(QLatin1String("YENI")) ? 1.6565 : 1.6320;
    if (rate_key.startsWith(QLatin1String("YARIM")))
        return rate_key.endsWith(QLatin1String("YENI")) ? 3.3130 : 3.2640;
    if (rate_key.startsWith(QLatin1String("TAM")))
        return rate_key.endsWith(QLatin1String("YENI")) ? 6.6260 : 6.5280;
    if (rate_key.startsWith(QLatin1String("GREMSE")))
        return rate_key.endsWith(QLatin1String("YENI")) ? 16.5650 : 16.3200;
    return 6.7; // Ata, Reşat and Hamit lira
}

inline double coin_weight(const QString& rate_key) {
    if (rate_key.startsWith(QLatin1String("CEYREK"))) return 1.75;
    if (rate_key.startsWith(QLatin1String("YARIM"))) return 3.5;
    if (rate_key.startsWith(QLatin1String("TAM"))) return 7.0;
    if (rate_key.startsWith(QLatin1String("GREMSE"))) return 17.5;
    return 7.216;
}

// An amount of a customer's account in `unit`, as a counter writes one down: lira in
// hundreds, grams to the centigram, coins and dollars whole.
inline double account_amount(QRandomGenerator& rng, const QString& unit) {
    if (unit == QLatin1String("TL")) return round_to(500.0 + rng.bounded(30000.0), 50.0);
    if (unit == QLatin1String("HAS")) return round_to(0.5 + rng.bounded(30.0), 0.01);
    if (unit == QLatin1String("USD")) return round_to(50.0 + rng.bounded(3000.0), 10.0);
    return double(1 + rng.bounded(10)); // coins
}

} // namespace demo_values
