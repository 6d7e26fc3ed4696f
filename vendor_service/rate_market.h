#pragma once

#include <QJsonObject>
#include <QRandomGenerator>
#include <optional>

// A simulated gold and currency market. Every call of next_feed() moves the market one small
// random step and returns the feed object: feed key -> {"alis": text, "satis": text}, prices as
// Turkish number texts ("2.950,45"). The same seed gives the same sequence of feeds.
class RateMarket {
public:
    explicit RateMarket(std::optional<quint32> seed = std::nullopt);

    QJsonObject next_feed();

    // "2.950,45": "." groups thousands, "," before two decimals.
    static QString turkish_number(double value);

private:
    void step();

    QRandomGenerator random_;
    double has_ = 2955.0; // TL per gram of fine gold (mid price)
    double usd_ = 34.52;  // TL per dollar
    double eur_over_usd_ = 1.046;
};
