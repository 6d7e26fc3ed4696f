#pragma once

#include "domain/stock_rules.h"
#include "models/product.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <QVector>

// Role of the in-row button's text in the "İşlem" column.
inline constexpr int STOCK_BUTTON_TEXT_ROLE = Qt::UserRole + 1;

// A read-only table of rows held as values, replaced as a whole at every load.
template <class Row> class StockTableModel : public QAbstractTableModel {
public:
    StockTableModel(QStringList headers, QObject* parent)
        : QAbstractTableModel(parent), headers_(std::move(headers)) {}

    void set_rows(QVector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    void clear() { set_rows({}); }
    const QVector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(headers_.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return headers_.value(section);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

protected:
    QVector<Row> rows_;

private:
    QStringList headers_;
};

// The pieces table of the stock list: one stored product per row. The rows shown are those
// of the last load that the search lets through, held as positions in that load, so that a
// keystroke copies no product: at a hundred thousand pieces it costs a few milliseconds.
class StockPiecesModel : public StockTableModel<Product> {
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
    // All pieces of a load; the rows shown are those the search lets through. Searching
    // filters these in memory, so a keystroke never waits on the database.
    void set_pieces(QVector<Product> pieces);
    void set_search(const QString& text);
    const Product& product_at(int row) const { return all_.at(shown_.at(row)); }
    // The pieces the load held, whatever the search.
    qsizetype piece_count() const { return all_.size(); }
    // The pieces shown, in their order (a copy; the table reads them in place).
    QVector<Product> rows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // The rows shown changed (a load or a search); `rows`: how many match.
    void matches_changed(int rows);

private:
    struct SearchKey {
        QString name;
        QString barcode;
    };
    bool matches(qsizetype i) const {
        return keys_[i].name.contains(search_) || keys_[i].barcode.contains(search_);
    }
    void apply_search(bool narrow);

    QFont stock_font_;
    QVector<Product> all_;
    QVector<SearchKey> keys_; // folded once per load, beside all_
    QVector<int> shown_;      // positions in all_, in load order
    QString search_;          // folded
};

// The coin table: one row per coin name with its summed count.
class SarrafiyeStockModel : public StockTableModel<stock_rules::CoinCount> {
    Q_OBJECT
public:
    enum Column { COL_NAME = 0, COL_QTY, COL_ACTION, COLUMN_COUNT };

    explicit SarrafiyeStockModel(QObject* parent = nullptr);
    void append_row(const QString& name, int quantity);
    const stock_rules::CoinCount& coin_at(int row) const { return rows_.at(row); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QFont name_font_;
    QFont qty_font_;
};
