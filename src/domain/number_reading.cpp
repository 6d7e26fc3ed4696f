/*
 * Reads typed numbers without using the system locale and returns either a value or a Turkish
 * error text. Both readers trim the text, take off the sign, refuse anything but digits and
 * separators, decide what the separators mean and pass bare digits to plain_value. read_money
 * judges the last separator by the number of digits after it, while read_measure takes its only
 * separator as the decimal mark. Errors quote the text as typed, apart from outer spaces, not the
 * stripped body. within_range is applied to a finished reading.
 */
#include "domain/number_reading.h"

#include <cmath>

namespace {

NumberReading refused(const QString& field, const QString& text) {
    NumberReading r;
    if (text.trimmed().isEmpty())
        r.error = QStringLiteral("\"%1\" alanı boş bırakılamaz.").arg(field);
    else
        r.error = QStringLiteral("\"%1\" alanı: \"%2\" geçerli bir sayı değil.")
                      .arg(field, text.trimmed());
    return r;
}

NumberReading accepted(double v) {
    NumberReading r;
    r.value = v;
    return r;
}

bool is_separator(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

// True for an empty view as well, so callers that need a digit test for emptiness themselves.
bool all_digits(QStringView s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Takes a leading sign off `body`; false when what is left is empty.
bool take_sign(QString& body, bool& negative) {
    negative = false;
    // One sign is taken, with spaces allowed after it: "- 5" is -5, while "--5" leaves "-5", which
    // the readers' character checks refuse.
    if (body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('+'))) {
        negative = body.startsWith(QLatin1Char('-'));
        body = body.mid(1).trimmed();
    }
    return !body.isEmpty();
}

// "digits.fraction" in the C form, or nothing when it is not finite.
std::optional<double> plain_value(const QString& whole, const QString& fraction, bool negative) {
    const QString c_form = (whole.isEmpty() ? QStringLiteral("0") : whole) +
                           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    bool ok = false;
    const double v = c_form.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

// Thousands groups: the first one to three digits without a leading zero, every further one
// exactly three, all joined by the same separator.
bool read_grouped(QStringView text, QString& digits) {
    QChar separator;
    qsizetype start = 0;
    bool first = true;
    // The loop runs one step past the end so that the last group is checked like the others;
    // text[i] is therefore read only below the size. "1.234.567" passes as 1, 234 and 567 and
    // fills digits with "1234567".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_separator(text[i])) continue;
        const QStringView group = text.mid(start, i - start);
        if (!all_digits(group) || group.isEmpty()) return false;
        if (first) {
            if (group.size() > 3 || group.startsWith(QLatin1Char('0'))) return false;
        } else if (group.size() != 3) {
            return false;
        }
        if (i < text.size()) {
            if (!separator.isNull() && text[i] != separator) return false;
            separator = text[i];
        }
        digits += group;
        first = false;
        start = i + 1;
    }
    return true;
}

} // namespace

NumberReading read_money(const QString& text, const QString& field) {
    QString body = text.trimmed();
    if (body.endsWith(QLatin1String("TL"), Qt::CaseInsensitive)) body = body.chopped(2).trimmed();
    bool negative = false;
    if (!take_sign(body, negative)) return refused(field, text);
    for (const QChar c : body)
        if (!is_separator(c) && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return refused(field, text);

    qsizetype last = -1;
    for (qsizetype i = body.size() - 1; i >= 0; --i)
        if (is_separator(body[i])) {
            last = i;
            break;
        }
    if (last < 0) {
        const auto v = plain_value(body, {}, negative);
        return v ? accepted(*v) : refused(field, text);
    }

    // The digits after the last separator decide its meaning: "2.500,50" has 2, so "," is the
    // decimal mark and "2.500" is read as groups; "1.500" has 3, so the whole text is groups.
    const qsizetype tail = body.size() - last - 1;
    QString whole;
    QString fraction;
    if (tail == 1 || tail == 2) {
        // The decimal mark; what stands before it is plain digits or thousands groups of the
        // other separator (",5" is half a lira).
        fraction = body.mid(last + 1);
        const QString head = body.left(last);
        // One character cannot be both the grouping and the decimal mark, so "1,234,56" is
        // refused.
        if (head.contains(body[last])) return refused(field, text);
        if (!head.isEmpty() && !all_digits(head) && !read_grouped(head, whole))
            return refused(field, text);
        // whole is still empty when the head had no groups, because only read_grouped fills it;
        // the head is then plain digits or nothing.
        if (whole.isEmpty()) whole = head;
    } else if (tail == 3) {
        // The rule against a leading zero matters here: "0,500" is refused instead of being read
        // as 500.
        if (!read_grouped(body, whole)) return refused(field, text);
    } else {
        // No digit after the last separator ("5,") or more than three ("1,2345") fits neither
        // meaning.
        return refused(field, text);
    }
    const auto v = plain_value(whole, fraction, negative);
    return v ? accepted(*v) : refused(field, text);
}

NumberReading read_measure(const QString& text, const QString& field) {
    QString body = text.trimmed();
    bool negative = false;
    if (!take_sign(body, negative)) return refused(field, text);
    // Position of the only separator, or -1 while none has been found; a second one ends the
    // reading.
    qsizetype mark = -1;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (is_separator(body[i])) {
            if (mark >= 0) return refused(field, text);
            mark = i;
        } else if (body[i] < QLatin1Char('0') || body[i] > QLatin1Char('9')) {
            return refused(field, text);
        }
    }
    const QString whole = mark < 0 ? body : body.left(mark);
    const QString fraction = mark < 0 ? QString() : body.mid(mark + 1);
    // A mark needs digits after it: "5," is a number still being typed.
    if (mark >= 0 && fraction.isEmpty()) return refused(field, text);
    const auto v = plain_value(whole, fraction, negative);
    return v ? accepted(*v) : refused(field, text);
}

NumberReading within_range(const NumberReading& reading, double low, double high,
                           const QString& field, const QString& low_text,
                           const QString& high_text) {
    // A refused reading is returned first, which keeps its own error and means the value is read
    // only when there is one. Both bounds are allowed values.
    if (!reading.ok() || (*reading.value >= low && *reading.value <= high)) return reading;
    NumberReading r;
    r.error =
        QStringLiteral("\"%1\" alanı %2 ile %3 arasında olmalı.").arg(field, low_text, high_text);
    return r;
}
