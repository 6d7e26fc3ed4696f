#pragma once

#include "ui/value_table_model.h"

#include <QString>
#include <utility>

// The coin summary beside a detail table: "Ürün" and "Adet", one row per product name.
class CoinTallyModel : public ValueTableModel<std::pair<QString, qint64>> {
public:
    using Tally = QVector<std::pair<QString, qint64>>;
    using ValueTableModel::ValueTableModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QStringList headers() const override;
};
