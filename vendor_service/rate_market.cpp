/*
 * Keeps three drifting values, gold in TL, the dollar in TL and the euro in dollars, and computes
 * every quoted price from them. next_feed() first moves the values, then takes each row of the
 * table through base price, factor and spread to a buying and a selling text. The values carry
 * over from call to call, so a feed depends on all the calls before it.
 */
#include "rate_market.h"

#include <QJsonValue>
#include <QString>
#include <cmath>

namespace {
constexpr double GRAMS_PER_OUNCE = 31.1035;

enum class Base { Gold, Usd, Eur, OunceUsd };

struct Instrument {
    const char* feed_key;
    Base base;
    // Example: "yeni_ceyrek" at a gold price of 2955.00 has a mid price of 2955.00 * 1.6565 =
    // 4895.03.
    double factor; // mid price = base price * factor
    double spread; // (sell - buy) / mid
};

// Coin factors are fine-gold grams plus the usual workmanship premium; old coins trade a
// little below new ones.
constexpr Instrument INSTRUMENTS[] = {
    {"has_altin", Base::Gold, 1.0, 0.004},
    {"dolar", Base::Usd, 1.0, 0.003},
    {"euro", Base::Eur, 1.0, 0.004},
    {"yeni_ceyrek", Base::Gold, 1.6565, 0.016},
    {"yeni_yarim", Base::Gold, 3.3130, 0.016},
    {"yeni_tam", Base::Gold, 6.6260, 0.016},
    {"eski_ceyrek", Base::Gold, 1.6320, 0.018},
    {"eski_yarim", Base::Gold, 3.2640, 0.018},
    {"eski_tam", Base::Gold, 6.5280, 0.018},
    {"yeni_gremse", Base::Gold, 16.5650, 0.016},
    {"eski_gremse", Base::Gold, 16.3200, 0.018},
    {"22_ayar", Base::Gold, 0.9280, 0.028},
    {"14_ayar", Base::Gold, 0.6050, 0.050},
    {"ons", Base::OunceUsd, 1.0, 0.0008},
};

double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}
} // namespace

RateMarket::RateMarket(std::optional<quint32> seed)
    : random_(seed ? *seed : QRandomGenerator::system()->generate()) {}

// Draws three random numbers in a fixed order. Another draw or another order would change the
// feeds a given seed produces.
void RateMarket::step() {
    // Relative moves of at most 0.05 % (gold), 0.02 % (dollar) and 0.03 % (euro) per request.
    has_ *= 1.0 + (random_.generateDouble() - 0.5) * 0.001;
    usd_ *= 1.0 + (random_.generateDouble() - 0.5) * 0.0004;
    eur_over_usd_ *= 1.0 + (random_.generateDouble() - 0.5) * 0.0006;
}

QJsonObject RateMarket::next_feed() {
    step();
    QJsonObject feed;
    for (const Instrument& in : INSTRUMENTS) {
        double base = has_;
        switch (in.base) {
        case Base::Gold:
            base = has_;
            break;
        case Base::Usd:
            base = usd_;
            break;
        case Base::Eur:
            base = usd_ * eur_over_usd_;
            break;
        case Base::OunceUsd:
            // TL per gram to dollars per ounce: 2955.00 * 31.1035 / 34.52 = 2662.54.
            base = has_ * GRAMS_PER_OUNCE / usd_;
            break;
        }
        // Left unrounded, so that only the two final prices are rounded. The dollar at 34.52 with
        // spread 0.003 gives 34.47 and 34.57.
        const double mid = base * in.factor;
        const double buy = round2(mid * (1.0 - in.spread / 2));
        // At least one kuruş apart, so buying stays below selling after rounding.
        const double sell = std::max(round2(mid * (1.0 + in.spread / 2)), buy + 0.01);
        feed.insert(QLatin1String(in.feed_key),
                    QJsonObject{{QStringLiteral("alis"), turkish_number(buy)},
                                {QStringLiteral("satis"), turkish_number(sell)}});
    }
    return feed;
}

QString RateMarket::turkish_number(double value) {
    // Works in whole cents, so a fraction that rounds up carries into the whole part: 1.999
    // becomes 200 cents and "2,00".
    const qint64 cents = std::llround(std::fabs(value) * 100.0);
    QString whole = QString::number(cents / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    // The sign goes when the value rounds to zero: -0.004 gives "0,00", not "-0,00".
    return QStringLiteral("%1%2,%3")
        .arg(value < 0 && cents != 0 ? QStringLiteral("-") : QString(), whole)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}
