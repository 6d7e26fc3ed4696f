#pragma once

// The counter's database fixture (PosFixture, POS_OPEN) is the shared one; this header adds
// the helpers that drive the counter page.

#include "pos_database_fixture.h"
#include "tst_counter_wait.h"
#include "ui/cart_delete_delegate.h"
#include "ui/checkout_party_bar.h"
#include "ui/pos_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Driving the counter page the way a cashier does.
namespace postest {

inline RatesRecord shop_rates(double has_buy = 95.0, double has_sell = 100.0) {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", has_buy, has_sell});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 290.0, 300.0});
    r.insert("22_AYAR", {"22 Ayar", "", 85.0, 90.0});
    return r;
}

// A seller with a valid identity number, as a buy-back needs before its checkout.
inline const QString SELLER_NAME = QStringLiteral("Mehmet Yılmaz");
inline const QString SELLER_TCKN = QStringLiteral("10000000146");

inline void name_seller(POSWindow& page, const QString& name = SELLER_NAME,
                        const QString& tckn = SELLER_TCKN) {
    page.party_bar()->seller_name_field()->setText(name);
    page.party_bar()->seller_tckn_field()->setText(tckn);
}

// The counter in `mode`; a buy-back with its seller named.
inline void set_counter_mode(POSWindow& page, TransactionMode mode) {
    page.set_mode(mode);
    if (mode == TransactionMode::Purchase) name_seller(page);
}

inline QString cell(const POSWindow& page, int row, int col) {
    const QModelIndex index = page.cart_model()->index(row, col);
    return index.isValid() ? index.data().toString() : QStringLiteral("<none>");
}

inline int cart_rows(const POSWindow& page) {
    return page.cart_model()->rowCount();
}

[[nodiscard]] inline bool edit(POSWindow& page, int row, int col, const QString& text) {
    VERIFY_OR_FALSE(page.cart_model()->setData(page.cart_model()->index(row, col), text));
    return true;
}

// A cell typed into as the cashier does on a shown page: the view's editor, the text, Enter.
[[nodiscard]] inline bool type_into(POSWindow& page, int row, int col, const QString& text) {
    QTableView* view = page.cart_table();
    const QModelIndex index = page.cart_model()->index(row, col);
    VERIFY_OR_FALSE(index.isValid());
    view->setCurrentIndex(index);
    view->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    VERIFY_OR_FALSE(editor);
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on Enter through a queued call.
    if (!QTest::qWaitFor([&] { return index.data(Qt::EditRole).toString() == text; },
                         testsupport::WAIT_MS))
        COMPARE_OR_FALSE(index.data(Qt::EditRole).toString(), text);
    return true;
}

// Clicks the "X" of a cart line where the view paints it.
inline void click_delete(POSWindow& page, int row) {
    QTableView* view = page.cart_table();
    const QRect cell = view->visualRect(page.cart_model()->index(row, POSWindow::COL_DELETE));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      CartDeleteDelegate::button_rect(cell).center());
}

// Waits for the lookup the scan started; the checks after it tell how it ended.
inline void scan(POSWindow& page, const QString& code) {
    page.barcode_input()->setText(code);
    QTest::keyClick(page.barcode_input(), Qt::Key_Return);
    (void)settled(page);
}

inline void press_keys(POSWindow& page, const QStringList& keys) {
    static const QStringList order = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "+1"};
    for (const QString& k : keys)
        QTest::mouseClick(page.keypad_buttons().at(order.indexOf(k)), Qt::LeftButton);
}

inline QPushButton* coin_button(POSWindow& page, const QString& name) {
    for (QPushButton* b : page.coin_buttons())
        if (b->text() == QString(name).replace(' ', '\n')) return b;
    return nullptr;
}

inline ManualProductRecord manual_record(double price) {
    ManualProductRecord rec;
    rec.name = "Burma Bilezik";
    rec.category = "Bilezik";
    rec.weight = 10.5;
    rec.purity = 0.916;
    rec.labor_milyem = 0.12;
    rec.profit_tl = 50.0;
    rec.price = price;
    return rec;
}

} // namespace postest
