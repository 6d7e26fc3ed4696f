/*
 * Feeds two stock tables to Qt views: the pieces, filtered in memory by a search, and the coin
 * counts. A load enters through set_pieces and a typed text through set_search; both end in
 * apply_search, which alone rebuilds shown_, the list of positions in all_ that the view sees as
 * rows. Cell reads go from view row through shown_ to the product, so shown_ must never hold a
 * position from an earlier load. The coin model has no such step and reads the base class's rows_
 * directly.
 */
#include "ui/stock_models.h"

#include <QColor>
#include <algorithm>
#include <numeric>

namespace {

const QColor STOCK_RED(QStringLiteral("red"));
const QColor STOCK_GREEN(QStringLiteral("green"));
const QColor COIN_NAME(QStringLiteral("#333"));
const QColor COIN_POSITIVE(QStringLiteral("#2E7D32"));
const QColor COIN_EMPTY(QStringLiteral("#D32F2F"));

QFont bold_font(const QString& family, int point_size) {
    QFont f(family, point_size);
    f.setBold(true);
    return f;
}

constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment CENTRE = Qt::AlignCenter;

} // namespace

// ---- pieces ----

StockPiecesModel::StockPiecesModel(QObject* parent)
    : StockTableModel({QStringLiteral("Barkod"), QStringLiteral("Ürün"), QStringLiteral("Kat."),
                       QStringLiteral("Gr"), QStringLiteral("Ayar"), QStringLiteral("Stok"),
                       QStringLiteral("İşlem")},
                      parent),
      stock_font_(bold_font(QStringLiteral("Arial"), 10)) {}

// keys_[i] must belong to all_[i], since matches() looks only at the keys, so both are rebuilt
// together in the same order. The search text survives a load and is applied to the new pieces.
void StockPiecesModel::set_pieces(QVector<Product> pieces) {
    all_ = std::move(pieces);
    keys_.clear();
    keys_.reserve(all_.size());
    for (const Product& p : all_)
        keys_.push_back({stock_rules::search_fold(p.name), stock_rules::search_fold(p.barcode)});
    // Not narrow: shown_ still holds positions of the previous load, which mean nothing in the new
    // all_.
    apply_search(false);
}

// With "al" applied, "alt" contains it and narrows the rows shown; going back to "al" does not
// contain "alt", so all pieces are scanned again. A text that folds to the same string returns
// early, leaving the view without a reset.
void StockPiecesModel::set_search(const QString& text) {
    const QString folded = stock_rules::search_fold(text);
    if (folded == search_) return;
    // A longer text that holds the last one finds a part of what that one found: only the
    // rows shown need a look.
    const bool narrow = !search_.isEmpty() && folded.contains(search_);
    search_ = folded;
    apply_search(narrow);
}

void StockPiecesModel::apply_search(bool narrow) {
    beginResetModel();
    if (search_.isEmpty()) {
        shown_.resize(all_.size());
        // Fills in 0, 1, 2 and so on, so every piece shows in load order.
        std::iota(shown_.begin(), shown_.end(), 0);
    } else if (narrow) {
        // remove_if keeps the order of what stays: from {0, 2, 5}, dropping 2 leaves {0, 5}.
        shown_.erase(
            std::remove_if(shown_.begin(), shown_.end(), [this](int i) { return !matches(i); }),
            shown_.end());
    } else {
        shown_.clear();
        for (qsizetype i = 0; i < all_.size(); ++i)
            if (matches(i)) shown_.push_back(int(i));
    }
    endResetModel();
    // Sent after the reset has ended, so a receiver that asks the model for its rows gets the new
    // ones. It is sent for 0 matches too.
    emit matches_changed(int(shown_.size()));
}

// Hides the base class's rows(), which would return rows_, a list that set_pieces does not fill.
QVector<Product> StockPiecesModel::rows() const {
    QVector<Product> out;
    out.reserve(shown_.size());
    for (const int i : shown_)
        out.push_back(all_.at(i));
    return out;
}

// Counts the filtered rows; the base version would count rows_.
int StockPiecesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant StockPiecesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_.size()) return {};
    const Product& p = product_at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case COL_BARCODE:
            return p.barcode;
        case COL_NAME:
            return p.name;
        case COL_CATEGORY:
            return p.category;
        case COL_WEIGHT:
            // Fixed decimals, with a point in any locale: 3.5 reads "3.50", and a purity of 0.9
            // below reads "0.900".
            return QString::number(p.weight_gr, 'f', 2);
        case COL_PURITY:
            return QString::number(p.base_purity, 'f', 3);
        case COL_STOCK:
            return QString::number(p.stock_quantity);
        default:
            return {};
        }
    case STOCK_BUTTON_TEXT_ROLE:
        return column == COL_ACTION ? QVariant(QStringLiteral("Sil")) : QVariant();
    case Qt::TextAlignmentRole:
        // Relies on the order of the Column enum: barcode, name and category come first and are
        // left-aligned, the rest centred.
        return QVariant::fromValue(column <= COL_CATEGORY ? LEFT : CENTRE);
    case Qt::FontRole:
        return column == COL_STOCK ? QVariant(stock_font_) : QVariant();
    case Qt::ForegroundRole:
        // Zero counts as out of stock: 0 is red, 1 is green.
        if (column == COL_STOCK) return p.stock_quantity <= 0 ? STOCK_RED : STOCK_GREEN;
        return {};
    default:
        return {};
    }
}

// ---- coins ----

SarrafiyeStockModel::SarrafiyeStockModel(QObject* parent)
    : StockTableModel(
          {QStringLiteral("Ürün Tipi"), QStringLiteral("Mevcut Stok"), QStringLiteral("İşlem")},
          parent),
      name_font_(bold_font(QStringLiteral("Segoe UI"), 11)),
      qty_font_(bold_font(QStringLiteral("Segoe UI"), 14)) {}

// The row number is taken before the push because beginInsertRows must name the place the row will
// have: with 3 rows present, that is 3. A name already in the table gets a second row, as nothing
// is merged here.
void SarrafiyeStockModel::append_row(const QString& name, int quantity) {
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back({name, quantity});
    endInsertRows();
}

QVariant SarrafiyeStockModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const stock_rules::CoinCount& c = rows_.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == COL_NAME) return c.name;
        if (column == COL_QTY) return QString::number(c.quantity);
        return {};
    case STOCK_BUTTON_TEXT_ROLE:
        return column == COL_ACTION ? QVariant(QStringLiteral("Düzelt")) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column == COL_NAME ? LEFT : CENTRE);
    case Qt::FontRole:
        if (column == COL_NAME) return name_font_;
        if (column == COL_QTY) return qty_font_;
        return {};
    case Qt::ForegroundRole:
        if (column == COL_NAME) return COIN_NAME;
        if (column == COL_QTY) return c.quantity > 0 ? COIN_POSITIVE : COIN_EMPTY;
        return {};
    default:
        return {};
    }
}
