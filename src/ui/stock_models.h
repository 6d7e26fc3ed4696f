#pragma once

#include "domain/stock_rules.h"
#include "models/product.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QVector>

// Role of the in-row button's text in the "İşlem" column.
inline constexpr int STOCK_BUTTON_TEXT_ROLE = Qt::UserRole + 1;

// The pieces table of the stock list: one stored product per row, held as a value.
class StockPiecesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        COL_BARCODE = 0,
        COL_NAME,
        COL_CATEGORY,
        COL_WEIGHT,
        COL_PURITY,
        COL_STOCK,
        COL_ACTION,
        COLUMN_COUNT
    };

    explicit StockPiecesModel(QObject* parent = nullptr);

    void set_rows(QVector<Product> rows);
    void clear() { set_rows({}); }
    const Product& product_at(int row) const { return rows_.at(row); }
    const QVector<Product>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<Product> rows_;
    QFont stock_font_;
};

// The coin table: one row per coin name with its summed count.
class SarrafiyeStockModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { COL_NAME = 0, COL_QTY, COL_ACTION, COLUMN_COUNT };

    explicit SarrafiyeStockModel(QObject* parent = nullptr);

    void set_rows(QVector<stock_rules::CoinCount> rows);
    void clear() { set_rows({}); }
    void append_row(const QString& name, int quantity);
    const stock_rules::CoinCount& coin_at(int row) const { return rows_.at(row); }
    const QVector<stock_rules::CoinCount>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<stock_rules::CoinCount> rows_;
    QFont name_font_;
    QFont qty_font_;
};
