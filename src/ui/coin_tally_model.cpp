/*
 * Shows each name-and-count pair as one row of two columns, answering the display role and no
 * other.
 */
#include "ui/coin_tally_model.h"

QStringList CoinTallyModel::headers() const {
    return {QStringLiteral("Ürün"), QStringLiteral("Adet")};
}

QVariant CoinTallyModel::data(const QModelIndex& index, int role) const {
    const auto* row = row_at(index);
    if (!row || role != Qt::DisplayRole) return {};
    return index.column() == 0 ? QVariant(row->first) : QVariant(QString::number(row->second));
}
