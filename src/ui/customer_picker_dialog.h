#pragma once

#include "models/customer.h"

#include <QDialog>
#include <optional>

class CustomerListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// "Müşteri Seç": the shop's customers searched by name or phone as the cashier types, loaded
// on a thread of their own (CustomerLoaderWorker), so the counter never waits on the list.
// Up and Down move through the list from the search field, Enter takes the chosen customer,
// "Müşterisiz" takes none, Escape leaves the counter's choice as it was.
class CustomerPickerDialog : public QDialog {
    Q_OBJECT
public:
    CustomerPickerDialog(int shop_id, QWidget* parent = nullptr);

    QLineEdit* search_field() const { return txt_search_; }
    QListView* list() const { return list_; }
    CustomerListModel* model() const { return model_; }
    QPushButton* choose_button() const { return btn_choose_; }
    QPushButton* none_button() const { return btn_none_; }
    // A load is running (the list shows "Yükleniyor...").
    bool loading() const;

signals:
    // The cashier's answer: a customer, or nothing for "Müşterisiz".
    void picked(const std::optional<Customer>& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void choose();

    int shop_id_;
    quint64 request_ = 0;
    QLineEdit* txt_search_ = nullptr;
    QListView* list_ = nullptr;
    CustomerListModel* model_ = nullptr;
    QLabel* lbl_status_ = nullptr;
    QPushButton* btn_choose_ = nullptr;
    QPushButton* btn_none_ = nullptr;
};
