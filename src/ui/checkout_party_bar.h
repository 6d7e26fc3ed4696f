#pragma once

#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// The counter's "who and how" of the next checkout, beside the barcode field: the payment
// method ("Nakit", the default, "Kart" or "Cari"), the customer when one is named, and in
// buy-back mode the seller's name and identity number. Every part has a key of its own, since
// a cashier may work without the mouse: F5/F6/F7 choose the method, F9 asks for the customer
// (customer_requested), F10 goes to the seller's name.
class CheckoutPartyBar : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutPartyBar(QWidget* parent = nullptr);

    QString payment_method() const { return payment_method_; }
    void set_payment_method(const QString& method);

    qint64 customer_id() const { return customer_id_; }
    QString customer_name() const { return customer_name_; }
    void set_customer(qint64 id, const QString& name);
    void clear_customer();

    // The seller's fields take input in buy-back mode only.
    void set_purchase(bool purchase);
    QString seller_name() const;
    QString seller_tckn() const;
    void focus_seller();

    // Back to a cash checkout with nobody named, as for a new customer.
    void reset();

    QPushButton* cash_button() const { return btn_cash_; }
    QPushButton* card_button() const { return btn_card_; }
    QPushButton* account_button() const { return btn_account_; }
    QPushButton* customer_button() const { return btn_customer_; }
    QLineEdit* seller_name_field() const { return txt_seller_; }
    QLineEdit* seller_tckn_field() const { return txt_tckn_; }

signals:
    void customer_requested();
    // Enter in the last seller field: the cashier is done there.
    void seller_entered();

private:
    void show_customer();

    QString payment_method_;
    qint64 customer_id_ = 0;
    QString customer_name_;
    QButtonGroup* payment_group_ = nullptr;
    QPushButton* btn_cash_ = nullptr;
    QPushButton* btn_card_ = nullptr;
    QPushButton* btn_account_ = nullptr;
    QPushButton* btn_customer_ = nullptr;
    QWidget* seller_box_ = nullptr;
    QLineEdit* txt_seller_ = nullptr;
    QLineEdit* txt_tckn_ = nullptr;
};
