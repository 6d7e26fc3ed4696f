#pragma once

#include "models/product.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// One number cell of the cart: what it shows, and that text read as an amount once, when
// it is set. A comma is never a decimal comma ("1,5" is 15); text that does not parse
// counts as 0 and is not `valid`.
struct CartCell {
    QString text;
    double value = 0.0;
    bool valid = true;

    static CartCell number(double v, int decimals);
    static CartCell typed(const QString& text);
};

// One line of the cart, held as values.
struct CartRow {
    std::optional<Product> product; // the stored piece the line sells or buys
    QString barcode;
    QString name;
    CartCell quantity;
    std::optional<int> pieces; // the quantity as a whole number, when it is one
    CartCell weight;
    CartCell purity;
    CartCell labor;
    CartCell rate;
    CartCell total;
};

// The counter's cart behind its nine columns. Editing "Adt", "Gr", "Ayar" or "İşç."
// reprices the line; an edited "Kur" counts at the line's next repricing; a typed "Toplam"
// stands until then.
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
    // the line's unit price and stands; without one the line is priced.
    void add(const Product& product, std::optional<double> override_price, int quantity);
    // Prices a line from its cells; a line that cannot be priced keeps its cells and the
    // reason goes to standard output.
    void calculate_row(int row);
    void clear();
    // The sum of the lines' totals that hold a number.
    double grand_total() const;

    // A locked cart refuses every change but clear(): each refused edit, add or removal emits
    // edit_refused() and changes nothing.
    void set_locked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }

signals:
    void edit_refused();

private:
    // The number cell shown in a column, or nullptr for barcode, name and "Sil".
    static CartCell CartRow::*number_cell(int column);
    void set_total(int row, double total);

    RateSource rate_of_;
    QVector<CartRow> rows_;
    bool locked_ = false;
};
