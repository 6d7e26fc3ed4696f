/*
 * Feeds the stock value table from a valuation that set_valuation takes over whole. Depending on
 * whether same_rows finds the stock unchanged, the view is told either that the two money columns
 * changed or that the whole model was reset. Cells are turned into text only when the view asks
 * for them.
 */
#include "ui/stock_value_model.h"

#include "domain/amount_format.h"

#include <QBrush>
#include <QColor>

namespace {

// A missing figure shows as "-": a rate the board does not have is not a value of 0.
QString or_dash(const std::optional<double>& v, QString (*format)(double)) {
    return v ? format(*v) : QStringLiteral("-");
}

// Compares by position, so the same rows in another order count as different. The buy and sell
// values are left out because they may change with the rates. A field shown outside those two
// columns must be compared here, or its cell would not be announced as changed. Two missing gram
// figures are equal; a missing one differs from 0.
bool same_rows(const QVector<stock_value::ValueRow>& a, const QVector<stock_value::ValueRow>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].count != b[i].count ||
            a[i].raw_grams != b[i].raw_grams || a[i].has_grams != b[i].has_grams)
            return false;
    return true;
}

} // namespace

StockValueModel::StockValueModel(QObject* parent) : QAbstractTableModel(parent) {}

void StockValueModel::set_valuation(const stock_value::Valuation& valuation) {
    if (same_rows(rows_, valuation.rows)) {
        // Stored even though the rows match, since the new money values are in them. Without a
        // reset, the view keeps its selection.
        rows_ = valuation.rows;
        // An empty table has no valid corner cells to announce. With 4 rows, the range runs from
        // row 0 to row 3.
        if (!rows_.isEmpty())
            emit dataChanged(index(0, COL_BUY), index(int(rows_.size()) - 1, COL_SELL),
                             {Qt::DisplayRole});
        return;
    }
    beginResetModel();
    rows_ = valuation.rows;
    endResetModel();
}

int StockValueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

// COLUMN_COUNT closes the enum, so a column added before it is counted here; it also needs its
// case in data and headerData.
int StockValueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant StockValueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const stock_value::ValueRow& r = rows_.at(index.row());
    const bool coin = r.kind == stock_value::ValueRow::Kind::Coin;
    if (role == Qt::TextAlignmentRole)
        return index.column() == COL_NAME ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && coin && index.column() == COL_NAME)
        return QBrush(QColor(QStringLiteral("#8d6e00")));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case COL_NAME:
        // The coin sign is added only to the text shown; the stored name stays plain for same_rows
        // and row_at.
        return coin ? QStringLiteral("🪙 ") + r.name : r.name;
    case COL_COUNT:
        return QString::number(r.count);
    case COL_GRAMS:
        return or_dash(r.raw_grams, format_gr);
    case COL_HAS:
        return or_dash(r.has_grams, format_gr);
    case COL_BUY:
        return or_dash(r.buy_tl, format_tl);
    case COL_SELL:
        return or_dash(r.sell_tl, format_tl);
    default:
        return {};
    }
}

// The vertical header gets nothing, where the Qt default would number the rows.
QVariant StockValueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case COL_NAME:
        return QStringLiteral("Kategori / Sarrafiye");
    case COL_COUNT:
        return QStringLiteral("Adet");
    case COL_GRAMS:
        return QStringLiteral("Gram");
    case COL_HAS:
        return QStringLiteral("Has Gram");
    case COL_BUY:
        return QStringLiteral("Değer (Alış)");
    case COL_SELL:
        return QStringLiteral("Değer (Satış)");
    default:
        return {};
    }
}

Qt::ItemFlags StockValueModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
