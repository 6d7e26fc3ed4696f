#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The line protocols of the shop's precision scales. The settings keep the key.
enum class ScaleProtocol {
    Sics,  // "S S     12.345 g" stable, "S D" moving, "S I" busy, "S +" / "S -" over / under
    And,   // "ST,+00012.345  g" stable, "US," unstable, "OL," overload; "ST,GS,..." too
    Plain, // a bare weight: "12.345 g", "12,345g", "  12.345" (grams when no unit)
};

// What one line of the scale says.
struct ScaleReading {
    enum class State { Stable, Moving, Overload, Underload, WrongUnit, Garbage };

    State state = State::Garbage;
    double grams = 0.0; // stable and moving readings in grams (carats converted)
    QString unit;       // the unit the scale sent, as sent
    QString line;       // the line, without its end

    bool stable() const { return state == State::Stable; }
};

namespace scale_reading {

constexpr double GRAMS_PER_CARAT = 0.2;
// Past this age a reading no longer counts as what lies on the scale now.
constexpr qint64 MAX_AGE_MS = 2000;

ScaleReading parse_line(const QString& line, ScaleProtocol protocol);
ScaleReading parse_line(const QByteArray& line, ScaleProtocol protocol);

// The settings' key of a protocol ("sics", "and", "plain"), and back; nothing for an unknown key.
QString protocol_key(ScaleProtocol protocol);
std::optional<ScaleProtocol> protocol_from_key(const QString& key);
// The protocol's name in the settings' list.
QString protocol_title(ScaleProtocol protocol);
const QList<ScaleProtocol>& all_protocols();

// Why a reading is not taken, or what a stable one holds, for the person at the scale.
QString describe(const ScaleReading& reading);

// The weight as it goes into a weight field: up to three decimals, at least two, a point.
QString grams_text(double grams);

// The weight a field may take now: the latest reading when it is stable, in grams, above
// zero and not older than `max_age_ms`; otherwise nothing and the reason.
struct Take {
    std::optional<double> grams;
    QString message;

    bool ok() const { return grams.has_value(); }
};
Take take(const std::optional<ScaleReading>& latest, qint64 age_ms, qint64 max_age_ms = MAX_AGE_MS);

// The texts the person at the scale reads.
inline const QString NO_READING = QStringLiteral("Tartıdan okuma yok");
inline const QString NOT_STABLE = QStringLiteral("Tartı sabit değil");
inline const QString OVERLOAD = QStringLiteral("Tartı aşırı yük");
inline const QString UNDERLOAD = QStringLiteral("Tartı eksik yük");
inline const QString NOTHING_ON_SCALE = QStringLiteral("Tartıda ağırlık yok");

} // namespace scale_reading
