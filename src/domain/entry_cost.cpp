/*
 * Reads an optional cost through read_money; neither cost nor error set means the field was blank.
 */
#include "domain/entry_cost.h"

#include "domain/number_reading.h"

EntryCost read_entry_cost(const QString& text) {
    EntryCost out;
    if (text.trimmed().isEmpty()) return out;
    const QString field = QStringLiteral("Maliyet (TL)");
    const NumberReading r = read_money(text, field);
    if (!r.ok()) {
        out.error = r.error;
        return out;
    }
    // A cost of 0 is accepted and stays distinct from no cost.
    if (*r.value < 0.0) {
        out.error = QStringLiteral("\"%1\" alanı: maliyet 0'dan küçük olamaz.").arg(field);
        return out;
    }
    out.cost = r.value;
    return out;
}
