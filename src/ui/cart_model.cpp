#include "ui/cart_model.h"

#include "domain/amount_format.h"
#include "domain/pricing.h"
#include "models/console.h"
#include "models/sarrafiye_catalogue.h"

#include <stdexcept>

CartCell CartCell::number(double v, int decimals) {
    // The value is the number as shown, so the totals add up to what the cashier sees.
    return typed(QString::number(v, 'f', decimals));
}

CartCell CartCell::typed(const QString& text) {
    CartCell c;
    c.text = text;
    c.value = parse_screen_amount(text, &c.valid);
    return c;
}

CartModel::CartModel(RateSource rate_of, QObject* parent)
    : QAbstractTableModel(parent), rate_of_(std::move(rate_of)) {}

int CartModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int CartModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

CartCell CartRow::*CartModel::number_cell(int column) {
    switch (column) {
    case COL_QTY:
        return &CartRow::quantity;
    case COL_WEIGHT:
        return &CartRow::weight;
    case COL_PURITY:
        return &CartRow::purity;
    case COL_LABOR:
        return &CartRow::labor;
    case COL_RATE:
        return &CartRow::rate;
    case COL_TOTAL:
        return &CartRow::total;
    default:
        return nullptr;
    }
}

QVariant CartModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const CartRow& row = rows_.at(index.row());
    if (role == ProductRole) return row.product ? QVariant::fromValue(*row.product) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case COL_BARCODE:
        return row.barcode;
    case COL_NAME:
        return row.name;
    default: {
        const auto cell = number_cell(index.column());
        return cell ? QVariant((row.*cell).text) : QVariant();
    }
    }
}

QVariant CartModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList headers = {"Barkod", "Ürün", "Adt",    "Gr", "Ayar",
                                        "İşç.",   "Kur",  "Toplam", "Sil"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CartModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == COL_DELETE ? f : f | Qt::ItemIsEditable;
}

bool CartModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rows_.size()) return false;
    if (locked_) {
        emit edit_refused();
        return false;
    }
    CartRow& row = rows_[index.row()];
    if (role == ProductRole) {
        row.product =
            value.canConvert<Product>() ? std::optional(value.value<Product>()) : std::nullopt;
        return true;
    }
    if (role != Qt::EditRole) return false;
    const QString text = value.toString();
    const int column = index.column();
    if (column == COL_BARCODE) {
        row.barcode = text;
    } else if (column == COL_NAME) {
        row.name = text;
    } else if (const auto cell = number_cell(column)) {
        row.*cell = CartCell::typed(text);
        if (column == COL_QTY) {
            int pieces = 0;
            row.pieces =
                pricing::parse_quantity(text, &pieces) ? std::optional(pieces) : std::nullopt;
        }
    } else {
        return false;
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    switch (column) {
    case COL_QTY:
    case COL_WEIGHT:
    case COL_PURITY:
    case COL_LABOR:
        calculate_row(index.row());
        break;
    default:
        break;
    }
    return true;
}

bool CartModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows_.size()) return false;
    if (locked_) {
        emit edit_refused();
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}

int CartModel::find_row_by_barcode(const QString& barcode) const {
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_.at(r).barcode == barcode) return r;
    return -1;
}

void CartModel::add(const Product& product, std::optional<double> override_price, int quantity) {
    if (locked_) {
        emit edit_refused();
        return;
    }
    const int existing = find_row_by_barcode(product.barcode);
    if (existing >= 0) {
        const CartRow& row = rows_.at(existing);
        const int old_qty = row.pieces ? *row.pieces : static_cast<int>(row.quantity.value);
        // Written as an edit would be, so the line is repriced.
        setData(index(existing, COL_QTY), QString::number(old_qty + quantity));
        return;
    }

    const bool coin = product.category == QLatin1String(SARRAFIYE_CATEGORY);
    CartRow row;
    row.product = product;
    row.barcode = product.barcode;
    row.name = product.name;
    row.quantity = CartCell::number(quantity, 0);
    row.pieces = quantity;
    row.weight =
        coin ? CartCell::typed(QStringLiteral("-")) : CartCell::number(product.weight_gr, 2);
    row.purity = CartCell::number(product.base_purity, 3);
    row.labor = CartCell::number(coin ? 0.0 : product.labor_milyem, 3);
    row.rate = CartCell::number(rate_of_(QStringLiteral("HAS")), 2);
    row.total = CartCell::number(override_price.value_or(0.0) * quantity, 2);

    const int at = rows_.size();
    beginInsertRows(QModelIndex(), at, at);
    rows_.append(row);
    endInsertRows();
    if (!override_price) calculate_row(at);
}

void CartModel::calculate_row(int row) {
    try {
        if (row < 0 || row >= rows_.size())
            throw std::runtime_error("row " + std::to_string(row) + " is not in the cart");
        const CartRow& r = rows_.at(row);
        if (!r.product) throw std::runtime_error("row has no product record");

        const double q = r.quantity.value;
        if (r.product->category == QLatin1String(SARRAFIYE_CATEGORY)) {
            // Without a live rate the coin keeps its total (typed by hand, or 0.00).
            const SarrafiyeCoin* coin = find_sarrafiye(r.product->name);
            const double p = coin ? rate_of_(coin->rate_key) : 0.0;
            if (p > 0) set_total(row, p * q);
        } else {
            set_total(row, pricing::piece_line_total(r.weight.value, r.purity.value, r.labor.value,
                                                     r.rate.value, q));
        }
    } catch (const std::exception& e) {
        console_print(QStringLiteral("Calc Error: ") + QString::fromStdString(e.what()));
    }
}

void CartModel::set_total(int row, double total) {
    rows_[row].total = CartCell::number(total, 2);
    const QModelIndex i = index(row, COL_TOTAL);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void CartModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

double CartModel::grand_total() const {
    double sum = 0.0;
    for (const CartRow& r : rows_)
        if (r.total.valid) sum += r.total.value;
    return sum;
}
