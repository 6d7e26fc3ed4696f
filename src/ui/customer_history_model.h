#pragma once

#include "models/customer_transaction.h"

#include <QAbstractTableModel>
#include <QVector>

// A customer's transactions, newest first: "Tarih", "İşlem / Açıklama", "Tutar", "Birim",
// "İşlem Tipi"; the last three in red for a debt and in green for a payment.
class CustomerHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CustomerHistoryModel(QObject* parent = nullptr);

    void set_transactions(QVector<CustomerTransaction> newest_first);
    const QVector<CustomerTransaction>& transactions() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<CustomerTransaction> rows_;
};
