/*
 * Serves a customer's transactions to a table view as read-only text, one row each, in the order
 * they were handed over. The whole list is replaced at once, and the view then pulls counts,
 * headers, cell text and colours from it on demand.
 */
#include "ui/customer_history_model.h"

#include "domain/amount_format.h"
#include "domain/customer_balances.h"

#include <QBrush>
#include <QColor>

namespace {

// Positions are shared with HEADERS and with the section widths set in
// CustomerWindow::_build_details, so a column moved here must move there too.
enum Column { DATE, DESCRIPTION, AMOUNT, UNIT, TYPE, COLUMN_COUNT };

} // namespace

CustomerHistoryModel::CustomerHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void CustomerHistoryModel::set_transactions(QVector<CustomerTransaction> newest_first) {
    // The swap stays between the two reset calls, so that views drop indexes and selection
    // pointing at the old rows.
    beginResetModel();
    rows_ = std::move(newest_first);
    endResetModel();
}

int CustomerHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int CustomerHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant CustomerHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const CustomerTransaction& t = rows_[index.row()];
    using namespace customer_balances;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case DATE:
            return history_date(t.date);
        case DESCRIPTION:
            return t.description;
        case AMOUNT:
            return format_grouped(t.amount);
        case UNIT:
            return unit_of(t);
        case TYPE:
            return type_label(t.transaction_type);
        default:
            return {};
        }
    }
    // Columns 2 to 4 take the type's colour; date and description fall through to the empty
    // variant and keep the view's own.
    if (role == Qt::ForegroundRole && index.column() >= AMOUNT)
        return QBrush(QColor(type_color(t.transaction_type)));
    return {};
}

QVariant CustomerHistoryModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    static const char* const HEADERS[] = {"Tarih", "İşlem / Açıklama", "Tutar", "Birim",
                                          "İşlem Tipi"};
    // Keeps a section outside 0 to 4 from indexing past HEADERS.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= COLUMN_COUNT)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(HEADERS[section]);
}

Qt::ItemFlags CustomerHistoryModel::flags(const QModelIndex& index) const {
    // Rows can be selected, never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
