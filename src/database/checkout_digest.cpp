#include "database/checkout_digest.h"

#include <QCryptographicHash>

namespace queries {

QString checkout_digest(const QVector<CheckoutLine>& lines, double total_amount_tl) {
    // 'g' with 17 digits writes every double exactly, so equal carts give equal text.
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    QStringList parts;
    parts << number(total_amount_tl);
    for (const CheckoutLine& line : lines)
        parts << QStringLiteral("%1|%2|%3|%4")
                     .arg(line.product_id)
                     .arg(line.barcode)
                     .arg(line.quantity)
                     .arg(number(line.unit_price));
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

} // namespace queries
