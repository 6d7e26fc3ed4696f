#pragma once

#include "models/line_pricing.h"
#include "models/product.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// One number cell of the cart: what it shows, and that text read once, when it is set, by
// the reader of its column: money for "Kur" and "Toplam" ("2.500,50" is 2500.50), measures
// for the others ("0,916" is 0.916). A refused text counts as 0 and is not `valid`.
struct CartCell {
    enum class Reader { Money, Measure };

    QString text;
    double value = 0.0;
    bool valid = true;

    static CartCell number(double v, int decimals);
    static CartCell typed(const QString& text, Reader reader);
};

// One line of the cart, held as values.
struct CartRow {
    std::optional<Product> product; // the stored piece the line sells or buys
    QString barcode;
    QString name;
    CartCell quantity;
    std::optional<int> pieces; // the quantity: always a whole number of at least 1
    CartCell weight;
    bool weight_from_scale = false; // "Gr" holds the scale's reading, not a typed one
    CartCell purity;
    CartCell labor;
    CartCell rate;
    CartCell total;
    LinePricing pricing; // how `total` was made; the checkout copies it
    // When the rates behind `total` arrived; invalid when no live rate is behind it (a typed
    // total or rate, a given price).
    QDateTime rates_at;
    bool rate_typed = false; // "Kur" was typed into: the line's rate is the cashier's
};

// The counter's cart behind its nine columns. Editing "Adt", "Gr", "Ayar" or "İşç."
// reprices the line; an edited "Kur" counts at the line's next repricing; a typed "Toplam"
// stands until then. A quantity that is not a whole number of at least 1 is refused: the cell
// keeps its value and `entry_refused` says why.
class CartModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        COL_BARCODE = 0,
        COL_NAME,
        COL_QTY,
        COL_WEIGHT,
        COL_PURITY,
        COL_LABOR,
        COL_RATE,
        COL_TOTAL,
        COL_DELETE,
        COLUMN_COUNT
    };
    // The line's Product (any column); setting an invalid QVariant drops it.
    static constexpr int ProductRole = Qt::UserRole;
    // True on a line whose "Gr" came from the scale.
    static constexpr int FromScaleRole = Qt::UserRole + 1;

    // The live rate of a key in the counter's current mode.
    using RateSource = std::function<double(const QString& key)>;

    explicit CartModel(RateSource rate_of, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    const CartRow& row_at(int row) const { return rows_.at(row); }
    int find_row_by_barcode(const QString& barcode) const;

    // Adds `quantity` to the line of the same barcode, or appends a line. A given price is
    // the line's unit price and stands; without one the line is priced. False, and nothing
    // changes, for a quantity below 1.
    bool add(const Product& product, std::optional<double> override_price, int quantity);
    // Prices a line from its cells; a line that cannot be priced keeps its cells and the
    // reason goes to standard output.
    void calculate_row(int row);
    // "Gr" set to the scale's reading exactly as if typed, then marked as the scale's until
    // the cell is typed into again.
    bool set_weight_from_scale(int row, const QString& grams_text);
    void clear();
    // The sum of the lines' totals that hold a number.
    double grand_total() const;

    // When the rates the source reads arrived; lines priced from them keep this time. A line
    // whose rate the new rates repeat is as current as they are, and takes the time too.
    void set_rates_received_at(const QDateTime& at);
    // The oldest rates behind a line's total; invalid when no line was priced from live rates.
    QDateTime oldest_rates_at() const;
    // Prices every line priced from a rate again at the source's rates, as a line added now
    // would be. Lines whose total, price or rate was typed or given by hand stay as they are;
    // their names are returned in cart order. A locked cart changes nothing (edit_refused).
    QStringList reprice_at_current_rates();

    // A locked cart refuses every change but clear(): each refused edit, add or removal emits
    // edit_refused() and changes nothing.
    void set_locked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }

signals:
    // An edit the cart did not take, with the message for the cashier.
    void entry_refused(const QString& message);
    // A change refused because the cart is locked.
    void edit_refused();

private:
    // The number cell shown in a column, or nullptr for barcode, name and "Sil".
    static CartCell CartRow::*number_cell(int column);
    static CartCell::Reader reader_of(int column);
    void set_pricing(int row, const LinePricing& pricing);

    RateSource rate_of_;
    QDateTime rates_at_;
    QVector<CartRow> rows_;
    bool locked_ = false;
};
