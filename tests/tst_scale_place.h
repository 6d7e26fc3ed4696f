#pragma once

// One of the three weight fields the scale fills, with its page, for the scale's tests.

#include "database/db_connection.h"
#include "test_support.h"
#include "ui/cart_model.h"
#include "ui/manual_product_dialog.h"
#include "ui/pos_window.h"
#include "ui/scale_field_link.h"
#include "ui/stock_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace scaletest {

inline RatesRecord rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 2950.0, 3000.0});
    r.insert("22_AYAR", {"22 Ayar", "", 2700.0, 2750.0});
    return r;
}

// One of the three weight fields with its page, driven as the person at the counter does.
class Place {
public:
    enum Kind { Stock, Manual, Cart };

    Place(Kind kind, ScalePort* scale) : kind_(kind) {
        switch (kind) {
        case Stock:
            stock_ = std::make_unique<StockWindow>(db_manager.get_session(), 1);
            stock_->set_current_rates(rates());
            stock_->set_scale(scale);
            top_ = stock_.get();
            break;
        case Manual:
            manual_ =
                std::make_unique<ManualProductDialog>(nullptr, rates(), TransactionMode::Sale);
            manual_->set_scale(scale);
            top_ = manual_.get();
            break;
        case Cart:
            pos_ = std::make_unique<POSWindow>(db_manager.get_session(), 1);
            pos_->update_rates(rates());
            pos_->set_scale(scale);
            top_ = pos_.get();
            break;
        }
        top_->resize(1200, 760);
        top_->show();
    }

    // Hidden while whole: the field that loses the keyboard on hiding still reprices, which
    // must not happen halfway through the page's destruction.
    ~Place() {
        if (top_) top_->hide();
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Ready for keys: shown, active, a cart line selected.
    [[nodiscard]] bool ready() {
        VERIFY_OR_FALSE(QTest::qWaitForWindowExposed(top_));
        QApplication::setActiveWindow(top_);
        if (kind_ == Cart) {
            Product p;
            p.id = 1;
            p.barcode = QStringLiteral("BLZ-1");
            p.name = QStringLiteral("Burma Bilezik");
            p.category = QStringLiteral("Bilezik");
            p.weight_gr = 10.0;
            p.base_purity = 0.916;
            p.labor_milyem = 0.02;
            p.stock_quantity = 3;
            VERIFY_OR_FALSE(pos_->add_to_cart(p));
            pos_->cart_table()->selectRow(0);
        }
        key_target()->setFocus();
        return true;
    }

    QWidget* key_target() const {
        switch (kind_) {
        case Stock:
            return stock_->spin_weight();
        case Manual:
            return manual_->weight_input();
        case Cart:
            return pos_->barcode_input();
        }
        return nullptr;
    }

    // F8 where the keyboard is, or the button.
    void press(bool by_key) {
        if (by_key) {
            QTest::keyClick(key_target(), Qt::Key_F8);
            return;
        }
        QTest::mouseClick(button(), Qt::LeftButton);
    }

    // Shown, for the counter: there at all.
    bool button_shown() const { return button() && button()->isVisible(); }

    QPushButton* button() const {
        switch (kind_) {
        case Stock:
            return stock_->weight_scale()->button();
        case Manual:
            return manual_->weight_scale()->button();
        case Cart:
            return pos_->scale_button();
        }
        return nullptr;
    }

    double weight() const {
        switch (kind_) {
        case Stock:
            return stock_->spin_weight()->value();
        case Manual:
            return manual_->weight_input()->value();
        case Cart:
            return pos_->cart_model()->row_at(0).weight.value;
        }
        return 0.0;
    }

    QString weight_text() const {
        if (kind_ == Cart) return pos_->cart_model()->row_at(0).weight.text;
        return QString::number(weight(), 'f', 2);
    }

    // What the weight priced: the field's own price, or the line's total.
    QString price() const {
        switch (kind_) {
        case Stock:
            return stock_->spin_final_price()->text();
        case Manual:
            return manual_->total_display()->text();
        case Cart:
            return pos_->cart_model()->row_at(0).total.text;
        }
        return {};
    }

    bool from_scale() const {
        switch (kind_) {
        case Stock:
            return stock_->weight_scale()->from_scale();
        case Manual:
            return manual_->weight_scale()->from_scale();
        case Cart:
            return pos_->cart_model()
                ->index(0, CartModel::COL_WEIGHT)
                .data(CartModel::FromScaleRole)
                .toBool();
        }
        return false;
    }

    // What the place said about the last press that took nothing: the field's mark, or the
    // counter's box.
    QString refusal(const QStringList& boxes) const {
        switch (kind_) {
        case Stock:
            return stock_->weight_scale()->mark()->text();
        case Manual:
            return manual_->weight_scale()->mark()->text();
        case Cart:
            return boxes.value(boxes.size() - 1);
        }
        return {};
    }

    // Types a weight as the user does, replacing what the field holds.
    [[nodiscard]] bool type_weight(const QString& text) {
        if (kind_ == Cart) {
            VERIFY_OR_FALSE(pos_->cart_model()->setData(
                pos_->cart_model()->index(0, CartModel::COL_WEIGHT), text));
            return true;
        }
        auto* field = static_cast<NumberSpinBox*>(key_target());
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        return true;
    }

    QWidget* top() const { return top_; }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
    std::unique_ptr<StockWindow> stock_;
    std::unique_ptr<ManualProductDialog> manual_;
    std::unique_ptr<POSWindow> pos_;
    QWidget* top_ = nullptr;
};

} // namespace scaletest
