/*
 * Keeps the cart's lines as plain values and shows them to Qt views as an editable table, pricing
 * each line from its own cells. An edit enters through setData(), which stores the cell and calls
 * calculate_row() when the column is an input of the price; set_pricing() then writes the total
 * and tells the views. New lines are built in add(), while a repeated barcode, like a scale
 * reading, goes through setData(). Live rates come from the rate_of_ callback, and rates_at_ holds
 * their arrival time, which lines copy so that the age of a total can be told.
 */
#include "ui/cart_model.h"

#include "domain/number_reading.h"
#include "domain/pricing.h"
#include "models/console.h"
#include "models/sarrafiye_catalogue.h"

#include <QColor>
#include <stdexcept>

// Formats first and reads the text back, so 3.456 with two decimals is held as 3.46 in later sums
// and not as the raw double.
CartCell CartCell::number(double v, int decimals) {
    // The value is the number as shown, so the totals add up to what the cashier sees. The
    // plain "%.Nf" text reads the same by both readers, but "0.916" only as a measure.
    return typed(QString::number(v, 'f', decimals), Reader::Measure);
}

CartCell CartCell::typed(const QString& text, Reader reader) {
    // The messages name no field: a cell that does not read simply counts as 0.
    const NumberReading r = reader == Reader::Money ? read_money(text, {}) : read_measure(text, {});
    CartCell c;
    c.text = text;
    c.value = r.value.value_or(0.0);
    c.valid = r.ok();
    return c;
}

CartModel::CartModel(RateSource rate_of, QObject* parent)
    : QAbstractTableModel(parent), rate_of_(std::move(rate_of)) {}

int CartModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : rows_.size();
}

int CartModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

// Gives a pointer to member, not to a cell, so one mapping serves both the const row in data() and
// the writable row in setData().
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

CartCell::Reader CartModel::reader_of(int column) {
    return column == COL_RATE || column == COL_TOTAL ? CartCell::Reader::Money
                                                     : CartCell::Reader::Measure;
}

QVariant CartModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const CartRow& row = rows_.at(index.row());
    // The two custom roles are answered before the column is looked at, so they work from any cell
    // of the line.
    if (role == ProductRole) return row.product ? QVariant::fromValue(*row.product) : QVariant();
    if (role == FromScaleRole) return row.weight_from_scale;
    if (index.column() == COL_WEIGHT && row.weight_from_scale) {
        if (role == Qt::ToolTipRole) return QStringLiteral("⚖ tartı: teraziden alındı");
        if (role == Qt::ForegroundRole) return QColor(0x2e, 0x7d, 0x32);
    }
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
    // The lock does not show in the flags: a locked cart still reports its cells as editable, and
    // setData() is where the edit is turned down.
    return index.column() == COL_DELETE ? f : f | Qt::ItemIsEditable;
}

bool CartModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rows_.size()) return false;
    // Checked before the role, so a locked line's product cannot be swapped either.
    if (locked_) {
        emit edit_refused();
        return false;
    }
    CartRow& row = rows_[index.row()];
    // Only stores the product: the line is not repriced here, and the new product counts when
    // calculate_row() next runs.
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
    } else if (column == COL_QTY) {
        // Read before anything is written, so a refusal leaves the shown text and `pieces` in step
        // with each other.
        const std::optional<int> pieces = pricing::cart_quantity(text);
        if (!pieces) {
            emit entry_refused(
                QStringLiteral("\"%1\" satırı için \"%2\" geçerli bir adet değil.\nAdet en az %3 "
                               "olan bir tam sayı olmalıdır; satır eski adedini korudu.")
                    .arg(row.name, text)
                    .arg(pricing::MIN_QUANTITY));
            return false;
        }
        row.quantity = CartCell::typed(text, reader_of(column));
        row.pieces = pieces;
    } else if (const auto cell = number_cell(column)) {
        // Text that does not read is still stored and shown, counting as 0; only the quantity
        // column refuses an entry.
        row.*cell = CartCell::typed(text, reader_of(column));
        if (column == COL_WEIGHT) row.weight_from_scale = false;
        if (column == COL_RATE) {
            // The mark keeps later live rates from replacing the cashier's rate, and the invalid
            // time keeps the line out of oldest_rates_at().
            row.rate_typed = true;
            row.rates_at = QDateTime();
        }
        if (column == COL_TOTAL) {
            // A typed total keeps the key the line's rate column refers to, without a rate.
            LinePricing typed = pricing::price_typed(row.total.value);
            typed.rate_key = row.pricing.rate_key;
            row.pricing = typed;
            row.rates_at = QDateTime();
        }
    } else {
        return false;
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // Rate and total are left out on purpose of this list: repricing after a typed total would
    // overwrite it at once.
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
    // A range reaching past the end is refused whole, not shortened.
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows_.size()) return false;
    if (locked_) {
        emit edit_refused();
        return false;
    }
    // Qt expects the last row inclusive: row 2 with count 3 announces rows 2 to 4.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}

// Compares the barcode cell, which can be edited, and not the product's own barcode. With
// duplicates the topmost line wins.
int CartModel::find_row_by_barcode(const QString& barcode) const {
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_.at(r).barcode == barcode) return r;
    return -1;
}

namespace {

bool is_coin(const Product& product) {
    return product.category == QLatin1String(SARRAFIYE_CATEGORY);
}

// The key a line's rate comes from: the coin's own, or the fine-gold rate for a piece.
QString rate_key_of(const Product& product) {
    if (!is_coin(product)) return QStringLiteral("HAS");
    const SarrafiyeCoin* coin = find_sarrafiye(product.name);
    // A coin the catalogue does not hold gets an empty key, which calculate_row() treats as having
    // no live rate.
    return coin ? coin->rate_key : QString();
}

} // namespace

bool CartModel::add(const Product& product, std::optional<double> override_price, int quantity) {
    // Tested before the lock, so a quantity below 1 returns false without edit_refused() even in a
    // locked cart.
    if (!pricing::quantity_allowed(quantity)) return false;
    if (locked_) {
        emit edit_refused();
        return false;
    }
    const int existing = find_row_by_barcode(product.barcode);
    // A line of 2 pieces given 3 more is written as "5".
    if (existing >= 0) {
        const CartRow& row = rows_.at(existing);
        // Written as an edit would be, so the line is repriced.
        return setData(index(existing, COL_QTY),
                       QString::number(row.pieces.value_or(0) + quantity));
    }

    const bool coin = is_coin(product);
    CartRow row;
    row.product = product;
    row.barcode = product.barcode;
    row.name = product.name;
    row.quantity = CartCell::number(quantity, 0);
    row.pieces = quantity;
    row.weight = coin ? CartCell::typed(QStringLiteral("-"), CartCell::Reader::Measure)
                      : CartCell::number(product.weight_gr, 2);
    row.purity = CartCell::number(product.base_purity, 3);
    row.labor = CartCell::number(coin ? 0.0 : product.labor_milyem, 3);
    // A coin's line shows the fine-gold rate here too, though its price comes from the rate of its
    // own key.
    row.rate = CartCell::number(rate_of_(QStringLiteral("HAS")), 2);
    // A coin gets its time in calculate_row() instead, and only once a live rate has really priced
    // it.
    if (!override_price && !coin) row.rates_at = rates_at_;
    const QString key = rate_key_of(product);
    if (override_price) {
        row.pricing = pricing::price_given(*override_price, quantity);
        row.pricing.rate_key = key;
    } else if (coin) {
        // Until its live rate prices it: a coin the feed has no rate for stays at 0.00, which
        // the checkout refuses until a total is typed.
        row.pricing = pricing::price_by_piece(key, 0.0, quantity);
    } else {
        row.pricing = pricing::price_by_gram(row.weight.value, row.purity.value, row.labor.value,
                                             key, row.rate.value, quantity);
    }
    row.total = CartCell::number(row.pricing.total, 2);

    const int at = rows_.size();
    beginInsertRows(QModelIndex(), at, at);
    rows_.append(row);
    endInsertRows();
    // Runs after endInsertRows(), because it emits dataChanged for a row the views must already
    // know. A given price skips it, or the live rate would replace that price.
    if (!override_price) calculate_row(at);
    return true;
}

// Failures are caught and printed here, so an edit that led to this call still counts as accepted.
void CartModel::calculate_row(int row) {
    try {
        if (row < 0 || row >= rows_.size())
            throw std::runtime_error("row " + std::to_string(row) + " is not in the cart");
        const CartRow& r = rows_.at(row);
        if (!r.product) throw std::runtime_error("row has no product record");

        const int q = r.pieces.value_or(0);
        const QString key = rate_key_of(*r.product);
        if (is_coin(*r.product)) {
            const double p = key.isEmpty() ? 0.0 : rate_of_(key);
            // A coin has three outcomes: a positive live rate prices it by piece, a given price
            // without a rate turns into a typed total, and otherwise pricing and total stay
            // untouched.
            if (p > 0) {
                set_pricing(row, pricing::price_by_piece(key, p, q));
                rows_[row].rates_at = rates_at_;
            } else if (r.pricing.by == PricedBy::Given) {
                // Without a live rate the coin keeps its total, which no longer is its given
                // unit price times the count: it stands as a typed total.
                LinePricing kept = pricing::price_typed(r.total.value);
                kept.rate_key = key;
                set_pricing(row, kept);
                rows_[row].rates_at = QDateTime();
            }
        } else {
            // Uses the rate in the line's cell and not the live one, so changing the weight keeps
            // the rate the line already had, and `rates_at` with it.
            set_pricing(row, pricing::price_by_gram(r.weight.value, r.purity.value, r.labor.value,
                                                    key, r.rate.value, q));
        }
    } catch (const std::exception& e) {
        console_print(QStringLiteral("Calc Error: ") + QString::fromStdString(e.what()));
    }
}

// Writes the total directly, since going through setData() would mark it as typed by the cashier.
void CartModel::set_pricing(int row, const LinePricing& pricing) {
    rows_[row].pricing = pricing;
    rows_[row].total = CartCell::number(pricing.total, 2);
    const QModelIndex i = index(row, COL_TOTAL);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

bool CartModel::set_weight_from_scale(int row, const QString& grams_text) {
    if (row < 0 || row >= rows_.size()) return false;
    const QModelIndex cell = index(row, COL_WEIGHT);
    if (!setData(cell, grams_text)) return false;
    // Set after setData(), which clears the mark on every weight edit. The second dataChanged is
    // needed because the first one named neither the tooltip nor the colour role.
    rows_[row].weight_from_scale = true;
    emit dataChanged(cell, cell, {Qt::ToolTipRole, Qt::ForegroundRole, FromScaleRole});
    return true;
}

// Leaves the lock and the last rate time as they are.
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

// Call this once the source already returns the new rates, because each line's rate is compared
// with what rate_of_ gives now.
void CartModel::set_rates_received_at(const QDateTime& at) {
    rates_at_ = at;
    for (CartRow& row : rows_) {
        if (!row.rates_at.isValid() || !row.product || row.rate_typed) continue;
        const LinePricing& how = row.pricing;
        // Compared as the cart shows a rate, to the cent.
        const auto same = [](double a, double b) {
            // 2450.001 and 2450.004 both show as 2450.00 and count as the same rate, while 2450.01
            // differs and the line keeps its older time.
            return CartCell::number(a, 2).value == CartCell::number(b, 2).value;
        };
        const bool repeated =
            (how.by == PricedBy::Gram && same(how.rate, rate_of_(QStringLiteral("HAS")))) ||
            (how.by == PricedBy::Piece && same(how.rate, rate_of_(how.rate_key)));
        if (repeated) row.rates_at = at;
    }
}

QDateTime CartModel::oldest_rates_at() const {
    QDateTime oldest;
    // Lines with an invalid time are passed over; the first valid one seeds the result.
    for (const CartRow& r : rows_)
        if (r.rates_at.isValid() && (!oldest.isValid() || r.rates_at < oldest)) oldest = r.rates_at;
    return oldest;
}

QStringList CartModel::reprice_at_current_rates() {
    if (locked_) {
        emit edit_refused();
        // An empty list also means that no line was kept by hand, so a caller tells the two apart
        // by locked() or the signal.
        return {};
    }
    QStringList kept;
    for (int r = 0; r < rows_.size(); ++r) {
        CartRow& row = rows_[r];
        // A line without a product is skipped and not named in the result.
        if (!row.product) continue;
        const PricedBy by = row.pricing.by;
        if (by == PricedBy::Typed || by == PricedBy::Given || row.rate_typed) {
            kept << row.name;
            continue;
        }
        // As add() prices a new line: the live rate into "Kur", then the line from its cells
        // (a coin from its own live rate).
        row.rate = CartCell::number(rate_of_(QStringLiteral("HAS")), 2);
        if (!is_coin(*row.product)) row.rates_at = rates_at_;
        const QModelIndex rate = index(r, COL_RATE);
        // Announced separately, as set_pricing() reports only the total. The rate cell must be
        // filled before calculate_row(), which prices a gram line from it.
        emit dataChanged(rate, rate, {Qt::DisplayRole, Qt::EditRole});
        calculate_row(r);
    }
    return kept;
}
