/*
 * Checks a new stock entry and returns the first refusal that applies, the missing texts before
 * the weight.
 */
#include "domain/stock_entry_check.h"

#include "models/sarrafiye_catalogue.h"

// The weight test is a negated "greater than", which refuses NaN too.
QString stock_entry_refusal(const QString& category, const QString& name, double weight_gr) {
    if (name.trimmed().isEmpty() && category.trimmed().isEmpty())
        return QStringLiteral("Ürün adı veya kategori girilmelidir.");
    // A worked piece of 0 g would sell at 0 TL.
    if (category != QLatin1String(SARRAFIYE_CATEGORY) && !(weight_gr > 0.0))
        return QStringLiteral("Ağırlık 0 gr'dan büyük olmalıdır.");
    return {};
}
