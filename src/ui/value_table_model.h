#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// A read-only table whose rows are kept as values of Row and replaced as a whole, so a large
// list fills in one reset and only the visible cells are ever formatted. Subclasses give the
// column headers and the cells.
template <class Row> class ValueTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(QVector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const QVector<Row>& rows() const { return rows_; }
    // Adds rows at the end; what is shown and selected stays.
    void append_rows(const QVector<Row>& more) {
        if (more.isEmpty()) return;
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size() - 1));
        rows_ += more;
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(headers().size());
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return section + 1;
        const QStringList h = headers();
        return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

protected:
    virtual QStringList headers() const = 0;
    // The row of a valid index, or nullptr.
    const Row* row_at(const QModelIndex& index) const {
        return index.isValid() && index.row() < rows_.size() ? &rows_[index.row()] : nullptr;
    }

private:
    QVector<Row> rows_;
};
