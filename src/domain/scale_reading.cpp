/*
 * Turns one line of scale text into a reading, then decides whether that reading may fill a weight
 * field. The chosen parser gets a reading that starts as Garbage and hands it back unchanged when
 * the text does not fit its pattern. Weights from all three protocols meet in weighed(), which
 * converts them to grams and settles the state. take() then checks age, state and sign, in that
 * order, and uses describe() to word a refusal by state.
 */
#include "domain/scale_reading.h"

#include <QRegularExpression>
#include <cmath>

namespace scale_reading {

namespace {

struct ValueUnit {
    double value = 0.0;
    QString unit; // empty when the line names none
};

// "+00012.345  g", "12,345g", "-0.5 ct", "12.345": a signed number with either decimal mark
// and an optional unit of letters.
std::optional<ValueUnit> value_and_unit(const QString& text) {
    // Digits must follow a decimal mark, so ".5" matches and "12." does not. Only one mark is
    // allowed, which refuses "1,234.5" instead of guessing which mark groups thousands.
    static const QRegularExpression re(
        QStringLiteral(R"(^([+-]?)\s*(\d+(?:[.,]\d+)?|[.,]\d+)\s*([A-Za-z]{1,4})?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    QString digits = m.captured(2);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok) return std::nullopt;
    // The sign is captured apart from the digits because spaces may stand between them: "- 0.5"
    // gives -0.5.
    return ValueUnit{m.captured(1) == QLatin1String("-") ? -v : v, m.captured(3)};
}

// Grams from a value in the unit the scale sent; nothing for a unit we do not take.
std::optional<double> in_grams(double value, const QString& unit) {
    const QString u = unit.toLower();
    if (u.isEmpty() || u == QLatin1String("g") || u == QLatin1String("gr")) return value;
    // 2.5 ct becomes 0.5 g.
    if (u == QLatin1String("ct")) return value * GRAMS_PER_CARAT;
    return std::nullopt;
}

ScaleReading with_state(ScaleReading r, ScaleReading::State state) {
    r.state = state;
    return r;
}

// A weight with its unit: stable or moving as told, or refused for its unit.
ScaleReading weighed(ScaleReading r, const ValueUnit& vu, bool stable) {
    // The unit is kept before the conversion is tried, since describe() quotes it when it is
    // refused.
    r.unit = vu.unit;
    const std::optional<double> grams = in_grams(vu.value, vu.unit);
    if (grams) r.grams = *grams;
    // Motion outranks the unit: a moving line in an unknown unit is Moving, with grams left at 0,
    // and turns into WrongUnit only once it is stable.
    if (!stable) return with_state(r, ScaleReading::State::Moving);
    return with_state(r, grams ? ScaleReading::State::Stable : ScaleReading::State::WrongUnit);
}

ScaleReading parse_sics(ScaleReading r) {
    // The value is optional in the pattern because "S I", "S +" and "S -" come without one. "S S"
    // and "S D" without a value match here but stay Garbage below.
    static const QRegularExpression re(QStringLiteral(R"(^S\s+([SDI+\-])(?:\s+(.*))?$)"));
    const QRegularExpressionMatch m = re.match(r.line.trimmed());
    if (!m.hasMatch()) return r;
    const QChar status = m.captured(1).at(0);
    if (status == QLatin1Char('+')) return with_state(r, ScaleReading::State::Overload);
    if (status == QLatin1Char('-')) return with_state(r, ScaleReading::State::Underload);
    // "I": the balance cannot answer now, which is while it settles.
    if (status == QLatin1Char('I')) return with_state(r, ScaleReading::State::Moving);
    const std::optional<ValueUnit> vu = value_and_unit(m.captured(2));
    // A bare number is not taken as grams here, unlike in parse_plain(); without a unit the line
    // stays Garbage.
    if (!vu || vu->unit.isEmpty()) return r;
    return weighed(r, *vu, status == QLatin1Char('S'));
}

ScaleReading parse_and(ScaleReading r) {
    // The second header is optional and not captured as part of the value, so "ST,GS,+00012.345 g"
    // and "ST,+00012.345 g" leave the same text in group 3.
    static const QRegularExpression re(
        QStringLiteral(R"(^(ST|US|OL|QT)\s*,\s*(?:(GS|NT|G|N)\s*,\s*)?(.*)$)"));
    const QRegularExpressionMatch m = re.match(r.line.trimmed());
    if (!m.hasMatch()) return r;
    const QString header = m.captured(1);
    // Decided before the value is read, so an overload line needs no readable number.
    if (header == QLatin1String("OL")) return with_state(r, ScaleReading::State::Overload);
    const std::optional<ValueUnit> vu = value_and_unit(m.captured(3));
    if (!vu || vu->unit.isEmpty()) return r;
    // "QT" counts pieces: a number, but no weight.
    if (header == QLatin1String("QT")) {
        r.unit = vu->unit;
        return with_state(r, ScaleReading::State::WrongUnit);
    }
    return weighed(r, *vu, header == QLatin1String("ST"));
}

ScaleReading parse_plain(ScaleReading r) {
    const std::optional<ValueUnit> vu = value_and_unit(r.line);
    if (!vu) return r;
    // This protocol carries no motion mark, so a weight in an accepted unit counts as stable. Zero
    // and negative weights do too; take() refuses them later.
    return weighed(r, *vu, true);
}

} // namespace

ScaleReading parse_line(const QString& line, ScaleProtocol protocol) {
    ScaleReading r;
    r.line = line;
    while (r.line.endsWith(QLatin1Char('\r')) || r.line.endsWith(QLatin1Char('\n')))
        r.line.chop(1);
    switch (protocol) {
    case ScaleProtocol::Sics:
        return parse_sics(r);
    case ScaleProtocol::And:
        return parse_and(r);
    case ScaleProtocol::Plain:
        return parse_plain(r);
    }
    // Reached only with a value outside the enum; the reading is still Garbage.
    return r;
}

ScaleReading parse_line(const QByteArray& line, ScaleProtocol protocol) {
    // Scales send ASCII; any other byte stays visible in the refusal instead of failing.
    return parse_line(QString::fromLatin1(line), protocol);
}

QString protocol_key(ScaleProtocol protocol) {
    switch (protocol) {
    case ScaleProtocol::Sics:
        return QStringLiteral("sics");
    case ScaleProtocol::And:
        return QStringLiteral("and");
    case ScaleProtocol::Plain:
        return QStringLiteral("plain");
    }
    return {};
}

std::optional<ScaleProtocol> protocol_from_key(const QString& key) {
    // Searching through protocol_key() keeps both directions on one set of keys. Case and outer
    // spaces are ignored, so " SICS " finds Sics.
    for (const ScaleProtocol p : all_protocols())
        if (protocol_key(p) == key.trimmed().toLower()) return p;
    return std::nullopt;
}

QString protocol_title(ScaleProtocol protocol) {
    switch (protocol) {
    case ScaleProtocol::Sics:
        return QStringLiteral("SICS (S S / S D)");
    case ScaleProtocol::And:
        return QStringLiteral("A&D (ST, / US, / OL,)");
    case ScaleProtocol::Plain:
        return QStringLiteral("Düz ağırlık satırı");
    }
    return {};
}

const QList<ScaleProtocol>& all_protocols() {
    static const QList<ScaleProtocol> list = {ScaleProtocol::Sics, ScaleProtocol::And,
                                              ScaleProtocol::Plain};
    return list;
}

QString describe(const ScaleReading& reading) {
    switch (reading.state) {
    case ScaleReading::State::Stable:
        return QStringLiteral("Sabit: %1 g").arg(grams_text(reading.grams));
    case ScaleReading::State::Moving:
        return NOT_STABLE;
    case ScaleReading::State::Overload:
        return OVERLOAD;
    case ScaleReading::State::Underload:
        return UNDERLOAD;
    case ScaleReading::State::WrongUnit:
        return QStringLiteral("Tartı birimi \"%1\" kabul edilmiyor; tartıyı gram (g) veya "
                              "karat (ct) birimine alın")
            .arg(reading.unit);
    case ScaleReading::State::Garbage:
        break;
    }
    return QStringLiteral("Tartıdan anlaşılmayan satır: \"%1\"").arg(reading.line.trimmed());
}

QString grams_text(double grams) {
    // Three decimals are written and at most one zero is cut, which leaves at least two: 12.5
    // becomes "12.500", then "12.50", while 12.345 stays whole.
    QString text = QString::number(std::round(grams * 1000.0) / 1000.0, 'f', 3);
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

Take take(const std::optional<ScaleReading>& latest, qint64 age_ms, qint64 max_age_ms) {
    // An age equal to the limit still passes; a negative age is refused like one that is too old.
    if (!latest || age_ms > max_age_ms || age_ms < 0) return {std::nullopt, NO_READING};
    if (!latest->stable()) return {std::nullopt, describe(*latest)};
    if (latest->grams <= 0.0) return {std::nullopt, NOTHING_ON_SCALE};
    return {latest->grams, QString()};
}

} // namespace scale_reading
