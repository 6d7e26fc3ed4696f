#pragma once

#include "domain/stock_value.h"

#include <QAbstractTableModel>

// The "Stok Değeri" table: one row per category of worked pieces and per coin, valued at the
// rates of the last tick. A tick whose rows are the same as before changes only the value
// cells; a new load of the stock replaces the rows.
class StockValueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { COL_NAME = 0, COL_COUNT, COL_GRAMS, COL_HAS, COL_BUY, COL_SELL, COLUMN_COUNT };

    explicit StockValueModel(QObject* parent = nullptr);
    void set_valuation(const stock_value::Valuation& valuation);
    const stock_value::ValueRow& row_at(int row) const { return rows_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<stock_value::ValueRow> rows_;
};
