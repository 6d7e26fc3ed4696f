#include "database/sql_values.h"

#include <QHash>
#include <QTimeZone>
#include <charconv>
#include <climits>

namespace sql_values {

QVariant from_datetime(const QDateTime& value, bool mysql) {
    if (!value.isValid()) return QVariant(QMetaType::fromType<QDateTime>());
    if (mysql) {
        QDateTime whole = value;
        whole.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
        return whole;
    }
    // Six fractional digits; QDateTime only keeps milliseconds.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

namespace {

// Digits at text[pos .. pos+n), or -1.
int digits(const QString& text, qsizetype pos, int n) {
    if (pos + n > text.size()) return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(pos + i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// The stored wall-clock time in the computer's zone. A QDateTime in Qt::LocalTime asks the C
// library, which looks at /etc/localtime again for every value, and that cost more than the
// rest of reading a product list. So the zone is kept for the process, and a day's offset is
// worked out once per thread when the zone does not change it around that day; the values
// are the same moments and wall-clock times either way.
QDateTime local_datetime(const QDate& date, const QTime& time) {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid()) return QDateTime(date, time);
    constexpr int NO_STEADY_OFFSET = INT_MIN;
    thread_local QHash<qint64, int> offsets;
    const qint64 day = date.toJulianDay();
    auto known = offsets.constFind(day);
    if (known == offsets.constEnd()) {
        if (offsets.size() > 4096) offsets.clear();
        const QDateTime from(date.addDays(-1), QTime(0, 0), Qt::UTC);
        const QDateTime until(date.addDays(2), QTime(0, 0), Qt::UTC);
        const QTimeZone::OffsetData next = zone.nextTransition(from);
        const bool steady = !next.atUtc.isValid() || next.atUtc >= until;
        known =
            offsets.insert(day, steady ? zone.offsetFromUtc(QDateTime(date, QTime(12, 0), Qt::UTC))
                                       : NO_STEADY_OFFSET);
    }
    // Around a change of the offset the C library settles the ambiguous hour, as it always did.
    if (*known == NO_STEADY_OFFSET) return QDateTime(date, time);
    return QDateTime(date, time, Qt::OffsetFromUTC, *known);
}

} // namespace

QDateTime to_datetime(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.metaType() == QMetaType::fromType<QDateTime>()) return value.toDateTime();
    // "YYYY-MM-DD HH:MM:SS[.ffffff]" read by hand: QDateTime::fromString costs more than the
    // whole query when a list of thousands of rows is read.
    const QString text = value.toString();
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), sec = digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || text.at(4) != QLatin1Char('-') ||
        text.at(7) != QLatin1Char('-') || text.at(13) != QLatin1Char(':') ||
        text.at(16) != QLatin1Char(':'))
        return {};
    int ms = 0;
    if (text.size() > 20 && text.at(19) == QLatin1Char('.')) {
        for (int i = 0; i < 3; ++i) {
            const int digit = digits(text, 20 + i, 1);
            ms = ms * 10 + (digit < 0 ? 0 : digit);
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid()) return {};
    return local_datetime(date, time);
}

QString as_text(const QString& expression, bool mysql) {
    return mysql ? QStringLiteral("CAST(%1 AS CHAR)").arg(expression) : expression;
}

double to_double(const QVariant& v) {
    if (v.isNull()) return 0.0;
    if (v.metaType() != QMetaType::fromType<QString>()) return v.toDouble();
    // Plain decimal or exponent notation only; anything else (spaces, "inf", a comma) is
    // left to Qt's reading, which accepts more.
    const QString text = v.toString();
    char buffer[64];
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain =
            (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E';
        if (!plain || n == qsizetype(sizeof buffer)) return v.toDouble();
        buffer[n++] = char(u);
    }
    double out = 0.0;
    const auto [end, error] = std::from_chars(buffer, buffer + n, out);
    if (error != std::errc() || end != buffer + n) return v.toDouble();
    return out;
}

QDateTime now() {
    return QDateTime::currentDateTime();
}

QVariant text_or_null(const QString& value) {
    if (value.isNull()) return QVariant(QMetaType::fromType<QString>());
    return value;
}

} // namespace sql_values
