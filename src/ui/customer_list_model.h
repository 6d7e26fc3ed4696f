#pragma once

#include "models/customer.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QVector>

// The customer list as the loader delivered it, one entry per customer: the name above
// "Bakiye: " and the stored lira balance, coloured red for a debt and green for a credit.
// While a load runs it holds the single entry "Yükleniyor...". The list comes a page at a
// time: when the view reaches the end of the rows and more follow, the model asks for the
// next page (more_wanted) and appends it when it comes, so that the selection stays.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ID_ROLE = Qt::UserRole; // the customer's id (absent while loading)
    static constexpr int NAME_ROLE = Qt::UserRole + 1;
    static constexpr int BALANCE_TEXT_ROLE = Qt::UserRole + 2; // "Bakiye: ..."

    explicit CustomerListModel(QObject* parent = nullptr);

    void set_loading();
    // The first page of a list; `more`: further pages follow.
    void set_customers(QVector<Customer> customers, bool more = false);
    // The next page, after the rows held; a failed read (no rows) leaves `more` as asked.
    void append_customers(const QVector<Customer>& customers, bool more);
    // The next page could not be read: a later scroll asks again.
    void fetch_failed();
    void clear();

    bool loading() const { return loading_; }
    bool more() const { return more_; }
    bool fetching() const { return fetching_; }
    const QVector<Customer>& customers() const { return customers_; }
    // The row of a customer, or -1 when it is not among the rows held.
    int row_of(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The view wants the rows after the last one held; asked once until they come.
    void more_wanted();

private:
    QVector<Customer> customers_;
    bool loading_ = false;
    bool more_ = false;
    bool fetching_ = false;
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
