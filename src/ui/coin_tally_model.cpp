#include "ui/coin_tally_model.h"

CoinTallyModel::CoinTallyModel(QObject* parent) : QAbstractTableModel(parent) {}

void CoinTallyModel::set_tally(Tally tally) {
    beginResetModel();
    tally_ = std::move(tally);
    endResetModel();
}

int CoinTallyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(tally_.size());
}

int CoinTallyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant CoinTallyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= tally_.size() || role != Qt::DisplayRole) return {};
    const auto& [name, count] = tally_[index.row()];
    return index.column() == 0 ? QVariant(name) : QVariant(QString::number(count));
}

QVariant CoinTallyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section == 0 ? QStringLiteral("Ürün") : QStringLiteral("Adet");
}

Qt::ItemFlags CoinTallyModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
