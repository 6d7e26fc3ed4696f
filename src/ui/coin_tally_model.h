#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <utility>

// The coin summary beside a detail table: "Ürün" and "Adet", one row per product name.
class CoinTallyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Tally = QVector<std::pair<QString, qint64>>;
    explicit CoinTallyModel(QObject* parent = nullptr);

    void set_tally(Tally tally);
    const Tally& tally() const { return tally_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Tally tally_;
};
