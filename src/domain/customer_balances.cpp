/*
 * Sums a customer's transactions into one balance per unit and words those balances for display.
 * The history goes through unit_balances, then balance_lines, then balance_box. The box sees only
 * finished strings and finds its colour by looking for "Borç" or "Alacak" in them, so the wording
 * in balance_lines and the search in balance_box must change together. list_balance works from a
 * single stored figure instead.
 */
#include "domain/customer_balances.h"

#include "domain/amount_format.h"

#include <algorithm>
#include <cmath>

namespace customer_balances {

namespace {

const QString TL = QStringLiteral("TL");
const QString DEBT_RED = QStringLiteral("#dc3545");
const QString CREDIT_GREEN = QStringLiteral("#28a745");
const QString PLAIN = QStringLiteral("#333");

bool is_debt(const QString& transaction_type) {
    return transaction_type == QLatin1String(CUSTOMER_DEBT);
}

} // namespace

QString unit_of(const CustomerTransaction& t) {
    return t.currency.isEmpty() ? TL : t.currency;
}

QVector<UnitBalance> unit_balances(const QVector<CustomerTransaction>& newest_first) {
    QVector<UnitBalance> out;
    for (const CustomerTransaction& t : newest_first) {
        const QString unit = unit_of(t);
        // Every type but a payment adds, as the stored balance does.
        const double signed_amount =
            t.transaction_type == QLatin1String(CUSTOMER_PAYMENT) ? -t.amount : t.amount;
        // A linear search over the few units keeps them in order of first appearance, which a
        // sorted map would lose. A debt of 100 USD and a payment of 40 USD end as one entry of 60.
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const UnitBalance& b) { return b.unit == unit; });
        if (it == out.end())
            out.push_back({unit, signed_amount});
        else
            it->value += signed_amount;
    }
    return out;
}

QStringList balance_lines(const QVector<UnitBalance>& balances) {
    QStringList lines;
    // Two passes over the same list put TL first wherever it stands in the history. The thresholds
    // also hide the residue of adding doubles, where 0.1 + 0.2 - 0.3 is not exactly 0. The sign is
    // dropped because the word after the amount carries it.
    for (const UnitBalance& b : balances)
        if (b.unit == TL && std::abs(b.value) > 0.01)
            lines << format_grouped(std::abs(b.value)) + QStringLiteral(" TL") +
                         (b.value > 0 ? QStringLiteral(" (Borç)") : QStringLiteral(" (Alacak)"));
    for (const UnitBalance& b : balances)
        if (b.unit != TL && std::abs(b.value) >= 0.001)
            lines << format_grouped(std::abs(b.value)) + QLatin1Char(' ') + b.unit +
                         (b.value > 0 ? QStringLiteral(" (Borç)") : QStringLiteral(" (Alacak)"));
    return lines;
}

Look balance_box(const QStringList& lines) {
    if (lines.isEmpty()) return {QStringLiteral("0.00 TL"), 28, PLAIN};
    if (lines.size() > 1) return {lines.join(QLatin1Char('\n')), 18, PLAIN};
    const QString& line = lines.first();
    QString color = PLAIN;
    if (line.contains(QStringLiteral("Borç")))
        color = DEBT_RED;
    else if (line.contains(QStringLiteral("Alacak")))
        color = CREDIT_GREEN;
    return {line, 28, color};
}

Look list_balance(double b) {
    // Arrow and word replace the minus sign: -50 reads "▲ (Alacak) 50.00 TL".
    if (b > 0) return {QStringLiteral("▼ (Borç) ") + format_tl(b), 0, DEBT_RED};
    if (b < 0) return {QStringLiteral("▲ (Alacak) ") + format_tl(std::abs(b)), 0, CREDIT_GREEN};
    return {format_tl(b), 0, {}};
}

QString history_date(const QDateTime& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString type_label(const QString& transaction_type) {
    return is_debt(transaction_type) ? QStringLiteral("BORÇ") : QStringLiteral("TAHSİLAT");
}

QString type_color(const QString& transaction_type) {
    return is_debt(transaction_type) ? DEBT_RED : CREDIT_GREEN;
}

} // namespace customer_balances
