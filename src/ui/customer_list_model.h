#pragma once

#include "models/customer.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QVector>

// The customer list as the loader delivered it, one entry per customer: the name above
// "Bakiye: " and the stored lira balance, coloured red for a debt and green for a credit.
// While a load runs it holds the single entry "Yükleniyor...".
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ID_ROLE = Qt::UserRole; // the customer's id (absent while loading)
    static constexpr int NAME_ROLE = Qt::UserRole + 1;
    static constexpr int BALANCE_TEXT_ROLE = Qt::UserRole + 2; // "Bakiye: ..."

    explicit CustomerListModel(QObject* parent = nullptr);

    void set_loading();
    void set_customers(QVector<Customer> customers);
    void clear();

    bool loading() const { return loading_; }
    const QVector<Customer>& customers() const { return customers_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<Customer> customers_;
    bool loading_ = false;
};

// Paints an entry as two lines with 12 pixels around them and a thin #eee rule below; the
// selected entry on #f0f0f0 in black with a 4-pixel gold bar on its left edge.
class CustomerListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
