// The customer and transaction dialogs driven with keys and clicks on the offscreen
// platform: the phone field's rule as it is typed, the red borders, and what a save keeps.
#include "test_support.h"
#include "ui/customer_dialog.h"
#include "ui/transaction_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Types text key by key, Turkish letters included (QTest::keyClicks takes ASCII only).
void type_text(QWidget* widget, const QString& text) {
    // Each letter is sent as the text of a key event with no key code, straight to the widget, so
    // the widget needs no focus. The loop goes by QChar, which suits the Turkish letters used
    // here, one QChar each.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Shows the dialog as the active window and waits until `field` has the keyboard.
bool show_with_focus_on(QDialog& dialog, QWidget* field) {
    // The order matters: a widget takes the keyboard only in the active window, so the dialog is
    // shown, then activated, then the field focused. A step that does not come about in time gives
    // false for the caller's QVERIFY, since the QTest macros return without a value and cannot
    // stand in a bool function.
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == field; },
                           testsupport::WAIT_MS);
}

// The phone field with the keyboard and the cursor after its text, where typing goes on.
QLineEdit* phone_at_end(CustomerDialog& dialog) {
    QLineEdit* phone = dialog.phone_input();
    phone->setFocus();
    // end(false) also drops a selection; with the whole text still selected the next key would
    // replace it.
    phone->end(false);
    return phone;
}

} // namespace

// Every test builds its own dialog, so they do not depend on one another; what a save keeps is
// read from get_data(). Where visibility or focus is checked the dialog is shown first; several
// others send keys and clicks to one that was not shown.
class TstCustomerDialogs : public QObject {
    Q_OBJECT

private slots:
    void frame_and_fields();
    void phone_typed_key_by_key();
    void phone_paste_data();
    void phone_paste();
    void phone_cleared_leaves_prefix();
    void stored_phone_shown_as_stored_until_changed();
    void blank_name_turns_red_and_stays_open();
    void customer_saved_trimmed();
    void amount_zero_turns_red_data();
    void amount_zero_turns_red();
    void transaction_saved();
    void cancel_keeps_defaults();
    void keyboard_alone_data();
    void keyboard_alone();
    void typed_amount_data();
    void typed_amount();
    void amount_arrows_step();
    void whole_phone_typed_after_prefix();
    void letter_in_phone_is_ignored();
};

void TstCustomerDialogs::frame_and_fields() {
    CustomerDialog customer;
    QCOMPARE(customer.size(), QSize(360, 420));
    QVERIFY(customer.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(customer.title_label()->text(), QStringLiteral("Müşteri Ekle"));
    // No logo under web_portal/ in the test's working directory: the gold word instead.
    QCOMPARE(customer.logo_label()->text(), QStringLiteral("VELMORA"));
    QCOMPARE(customer.phone_input()->text(), QStringLiteral("05"));
    QCOMPARE(customer.phone_input()->placeholderText(), QStringLiteral("05XX XXX XX XX"));
    // Room for a pasted "+90 (532) 123 45 67"; what stays is at most "05XX XXX XX XX".
    QCOMPARE(customer.phone_input()->maxLength(), 20);
    QCOMPARE(customer.name_input()->placeholderText(), QStringLiteral("Müşteri Adı Soyadı"));
    // As long as the columns allow, so that a save never fails on length.
    QCOMPARE(customer.name_input()->maxLength(), 100);

    TransactionDialog tx;
    QCOMPARE(tx.size(), QSize(360, 480));
    QCOMPARE(tx.title_label()->text(), QStringLiteral("İşlem Ekle"));
    // The order counts too: keyboard_alone() presses Down once on TL and expects HAS.
    QStringList units;
    for (int i = 0; i < tx.currency_combo()->count(); ++i)
        units << tx.currency_combo()->itemText(i);
    QCOMPARE(units,
             QStringList({"TL", "HAS", "CEYREK_YENI", "CEYREK_ESKI", "YARIM_YENI", "YARIM_ESKI",
                          "TAM_YENI", "TAM_ESKI", "22_AYAR", "14_AYAR", "USD", "EUR"}));
    QCOMPARE(tx.currency_combo()->currentText(), QStringLiteral("TL"));
    QCOMPARE(tx.amount_input()->maximum(), 1000000.0);
    QCOMPARE(tx.amount_input()->decimals(), 2);
    QCOMPARE(tx.desc_input()->placeholderText(), QStringLiteral("Örn: Bilezik bakiyesi..."));
    QCOMPARE(tx.desc_input()->maxLength(), 255);
}

void TstCustomerDialogs::phone_typed_key_by_key() {
    CustomerDialog dialog;
    QLineEdit* phone = phone_at_end(dialog);
    // Nine digits after the "05" make eleven, grouped 4-3-2-2 with three spaces: 14 characters,
    // hence the cursor at 14. The cursor has to follow the added spaces to the end, or the next
    // digit would land inside the number.
    QTest::keyClicks(phone, QStringLiteral("321234567"));
    QCOMPARE(phone->text(), QStringLiteral("0532 123 45 67"));
    QCOMPARE(phone->cursorPosition(), 14);
    // A twelfth digit is dropped. The field's own limit of 20 characters would still let it in, so
    // the phone rule has to stop it.
    QTest::keyClick(phone, Qt::Key_8);
    QCOMPARE(phone->text(), QStringLiteral("0532 123 45 67"));
}

void TstCustomerDialogs::phone_paste_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    // A number without its zero gets it back, and both spellings of the country code, +90 and
    // 0090, turn into that zero.
    QTest::newRow("ten digits starting with 5") << "5321234567"
                                                << "0532 123 45 67";
    QTest::newRow("country code") << "+90 532 123 45 67"
                                  << "0532 123 45 67";
    // Exactly 20 characters, as many as the field takes, so this paste arrives uncut.
    QTest::newRow("country code with 00") << "0090 (532) 123-45-67"
                                          << "0532 123 45 67";
    // A number that does not begin with 05 is not taken over in part; the field goes back to its
    // prefix.
    QTest::newRow("landline number") << "0212 123 45 67"
                                     << "05";
    QTest::newRow("unformatted full number") << "05321234567"
                                             << "0532 123 45 67";
}

void TstCustomerDialogs::phone_paste() {
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    CustomerDialog dialog;
    QLineEdit* phone = dialog.phone_input();
    // With the whole text selected, insert() replaces it. Left in place, "05" would take two of
    // the 20 characters and the longest paste would lose its end.
    phone->selectAll();
    phone->insert(pasted); // what a paste over the whole text does
    QCOMPARE(phone->text(), shown);
    QCOMPARE(phone->cursorPosition(), int(shown.size()));
}

void TstCustomerDialogs::phone_cleared_leaves_prefix() {
    CustomerDialog dialog(QStringLiteral("Müşteri Düzenle"), QStringLiteral("Ali"),
                          QStringLiteral("0532 123 45 67"));
    QLineEdit* phone = phone_at_end(dialog);
    // More presses than the 14 characters shown, so the last ones meet the bare prefix and must
    // not remove it.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(phone, Qt::Key_Backspace);
    QCOMPARE(phone->text(), QStringLiteral("05"));
}

// A phone stored without spaces is shown untouched; the first edit formats it. Backspace takes the
// 7 from 05321234567, and the ten digits left become 0532 123 45 6.
void TstCustomerDialogs::stored_phone_shown_as_stored_until_changed() {
    CustomerDialog dialog(QStringLiteral("Müşteri Düzenle"), QStringLiteral("Ali Veli"),
                          QStringLiteral("05321234567"));
    QCOMPARE(dialog.name_input()->text(), QStringLiteral("Ali Veli"));
    QCOMPARE(dialog.phone_input()->text(), QStringLiteral("05321234567"));
    QTest::keyClick(phone_at_end(dialog), Qt::Key_Backspace);
    QCOMPARE(dialog.phone_input()->text(), QStringLiteral("0532 123 45 6"));
}

void TstCustomerDialogs::blank_name_turns_red_and_stays_open() {
    CustomerDialog dialog(QStringLiteral("Yeni Müşteri Ekle"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Three spaces count as no name, but the field turns red at the save, not while typing.
    QTest::keyClicks(dialog.name_input(), QStringLiteral("   "));
    QVERIFY(!dialog.name_input()->styleSheet().contains(QLatin1String("#ff0000")));
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.confirmed());
    QVERIFY(dialog.name_input()->styleSheet().contains(QLatin1String("1px solid #ff0000")));
    QVERIFY(!dialog.name_input()->styleSheet().contains(QLatin1String("#ccc")));
    QCOMPARE(dialog.get_data(), std::make_pair(QString(), QString()));
}

void TstCustomerDialogs::customer_saved_trimmed() {
    CustomerDialog dialog(QStringLiteral("Yeni Müşteri Ekle"));
    type_text(dialog.name_input(), QStringLiteral("  Ayşe Kaya  "));
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.confirmed());
    // The phone is not required: "05" alone is kept as it is.
    QCOMPARE(dialog.get_data(), std::make_pair(QStringLiteral("Ayşe Kaya"), QStringLiteral("05")));
}

// The first row types nothing, so the field keeps what it opened with; the second types a zero
// over it. Both have to be refused as no amount.
void TstCustomerDialogs::amount_zero_turns_red_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing typed") << "";
    QTest::newRow("0.00") << "0.00";
}

void TstCustomerDialogs::amount_zero_turns_red() {
    QFETCH(QString, typed);
    TransactionDialog dialog(QStringLiteral("Borç / Satış Ekle"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.amount_input()->selectAll();
    QTest::keyClicks(dialog.amount_input(), typed);
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.confirmed());
    QVERIFY(dialog.amount_input()->styleSheet().contains(QLatin1String("1px solid #ff0000")));
}

void TstCustomerDialogs::transaction_saved() {
    TransactionDialog dialog(QStringLiteral("Tahsilat / Ödeme Ekle"));
    QCOMPARE(dialog.title_label()->text(), QStringLiteral("Tahsilat / Ödeme Ekle"));
    dialog.amount_input()->selectAll();
    QTest::keyClicks(dialog.amount_input(), QStringLiteral("0.01"));
    dialog.currency_combo()->setCurrentText(QStringLiteral("HAS"));
    QTest::keyClicks(dialog.desc_input(), QStringLiteral("  Bilezik bakiyesi  "));
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.get_data(),
             std::make_tuple(0.01, QStringLiteral("HAS"), QStringLiteral("Bilezik bakiyesi")));
}

void TstCustomerDialogs::cancel_keeps_defaults() {
    TransactionDialog dialog;
    // The typed 50 is in the field when the dialog is cancelled, yet get_data() has to give the
    // defaults: what was typed counts only after an accepted save.
    dialog.amount_input()->selectAll();
    QTest::keyClicks(dialog.amount_input(), QStringLiteral("50"));
    QTest::mouseClick(dialog.cancel_button(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.confirmed());
    QCOMPARE(dialog.get_data(), std::make_tuple(0.0, QStringLiteral("TL"), QString()));
}

void TstCustomerDialogs::keyboard_alone_data() {
    QTest::addColumn<bool>("transaction");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("customer, Enter saves")
        << false << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("customer, keypad Enter saves")
        << false << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("customer, Escape cancels")
        << false << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("transaction, Enter saves")
        << true << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("transaction, Escape cancels")
        << true << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

// Filled in and closed with keys only, the focus moving by Tab from the first field.
void TstCustomerDialogs::keyboard_alone() {
    QFETCH(bool, transaction);
    QFETCH(int, key);
    QFETCH(int, result);
    // Both dialogs share CardDialog, so showing, the result and the closing are checked through
    // the base; the static_cast below follows the same flag that chose the type.
    std::unique_ptr<CardDialog> dialog;
    if (transaction)
        dialog = std::make_unique<TransactionDialog>(QStringLiteral("Borç / Satış Ekle"));
    else
        dialog = std::make_unique<CustomerDialog>(QStringLiteral("Yeni Müşteri Ekle"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::setActiveWindow(dialog.get());
    // Unlike show_with_focus_on(), nothing here sets the focus: the dialog itself has to put it in
    // its first field once active. Activation may arrive through the event loop, hence the waits.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), testsupport::WAIT_MS);
    if (transaction) {
        auto* tx = static_cast<TransactionDialog*>(dialog.get());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), tx->amount_input(),
                                  testsupport::WAIT_MS);
        tx->amount_input()->selectAll();
        // Keys go to whatever widget holds the focus, so a wrong Tab order sends them astray and
        // the checks in between catch it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("250"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tx->currency_combo());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tx->desc_input());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kolye"));
        // Sent to the last field, not to a button, so the dialog has to react to the key from
        // there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(dialog->result(), result);
        QCOMPARE(tx->get_data(),
                 result == QDialog::Accepted
                     ? std::make_tuple(250.0, QStringLiteral("HAS"), QStringLiteral("Kolye"))
                     : std::make_tuple(0.0, QStringLiteral("TL"), QString()));
    } else {
        auto* c = static_cast<CustomerDialog*>(dialog.get());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), c->name_input(),
                                  testsupport::WAIT_MS);
        type_text(QApplication::focusWidget(), QStringLiteral("Ayşe Kaya"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), c->phone_input());
        // Tab selects the whole phone text. End drops the selection and goes behind "05"; without
        // it the nine digits would replace the prefix.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("321234567"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(dialog->result(), result);
        QCOMPARE(c->get_data(),
                 result == QDialog::Accepted
                     ? std::make_pair(QStringLiteral("Ayşe Kaya"), QStringLiteral("0532 123 45 67"))
                     : std::make_pair(QString(), QString()));
    }
    QVERIFY(!dialog->isVisible());
}

void TstCustomerDialogs::typed_amount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored"); // 0: refused
    QTest::addColumn<QString>("shown"); // after leaving the field; the hint when refused
    // The rows show how separators are read. With two kinds, the last one marks the decimals: both
    // 2.500,50 and 2,500.50 are 2500.5. A single comma is the decimal sign before two digits, as
    // in 2500,50, and a grouping sign before three, as in 1,500. The field then shows commas for
    // groups and two decimals after a point.
    QTest::newRow("Turkish decimal comma") << "2500,50" << 2500.5 << "2,500.50";
    QTest::newRow("Turkish grouping") << "2.500,50" << 2500.5 << "2,500.50";
    QTest::newRow("English grouping") << "2,500.50" << 2500.5 << "2,500.50";
    QTest::newRow("comma groups thousands") << "1,500" << 1500.0 << "1,500.00";
    QTest::newRow("one decimal") << "1.500,5" << 1500.5 << "1,500.50";
    QTest::newRow("ambiguous groups")
        << "1,2,3" << 0.0 << "\"Tutar\" alanı: \"1,2,3\" geçerli bir sayı değil.";
    // Four digits after the comma are neither a group of three nor at most two decimals.
    QTest::newRow("too many decimals")
        << "12,3456" << 0.0 << "\"Tutar\" alanı: \"12,3456\" geçerli bir sayı değil.";
    // Both points are grouping signs here, which gives 1000001, one above the field's maximum; the
    // hint names the range.
    QTest::newRow("above the maximum")
        << "1.000.001" << 0.0 << "\"Tutar\" alanı 0.00 ile 1,000,000.00 arasında olmalı.";
}

// Typed, then left with Tab as the cashier does: the field shows the value it will store
// before the save, or keeps the refused text with its reason and saves nothing.
void TstCustomerDialogs::typed_amount() {
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    TransactionDialog dialog(QStringLiteral("Borç / Satış Ekle"));
    QVERIFY(show_with_focus_on(dialog, dialog.amount_input()));
    dialog.amount_input()->selectAll();
    QTest::keyClicks(dialog.amount_input(), typed);
    // While the field has the focus the text stays as typed; it is rewritten when the field is
    // left.
    QCOMPARE(dialog.amount_input()->text(), typed);
    // Of the rows above, "2,500.50" takes this branch: typed and stored form are the same, so
    // there is nothing to announce.
    if (stored > 0 && typed == shown)
        QVERIFY(dialog.amount_hint()->isHidden()); // already as it will be stored
    else if (stored > 0)
        QCOMPARE(dialog.amount_hint()->text(), QStringLiteral("Kaydedilecek: ") + shown);
    else
        QCOMPARE(dialog.amount_hint()->text(), shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.currency_combo());
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    if (stored > 0) {
        QCOMPARE(dialog.amount_input()->text(), shown);
        QVERIFY(dialog.amount_hint()->isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(std::get<0>(dialog.get_data()), stored);
    } else {
        // Refused, the typed text stays for correction; after the Tab and the failed save the hint
        // still gives the reason.
        QCOMPARE(dialog.amount_input()->text(), typed);
        QCOMPARE(dialog.amount_hint()->text(), shown);
        QVERIFY(dialog.amount_hint()->isVisible());
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.confirmed());
        QVERIFY(dialog.amount_input()->styleSheet().contains(QLatin1String("1px solid #ff0000")));
        QCOMPARE(std::get<0>(dialog.get_data()), 0.0);
    }
}

void TstCustomerDialogs::amount_arrows_step() {
    TransactionDialog dialog;
    QVERIFY(show_with_focus_on(dialog, dialog.amount_input()));
    dialog.amount_input()->selectAll();
    QTest::keyClicks(dialog.amount_input(), QStringLiteral("2500,50"));
    // The arrow has to start from the text just typed, though the field was not left: 2500,50 is
    // read as 2500.5, and one step of 1 gives 2501.5.
    QTest::keyClick(dialog.amount_input(), Qt::Key_Up);
    QCOMPARE(dialog.amount_input()->value(), 2501.5);
    QCOMPARE(dialog.amount_input()->text(), QStringLiteral("2,501.50"));
    QTest::keyClick(dialog.amount_input(), Qt::Key_Down);
    QTest::keyClick(dialog.amount_input(), Qt::Key_Down);
    QCOMPARE(dialog.amount_input()->text(), QStringLiteral("2,499.50"));
}

// The field opens with "05"; the whole number typed after it is kept as typed.
void TstCustomerDialogs::whole_phone_typed_after_prefix() {
    CustomerDialog dialog(QStringLiteral("Yeni Müşteri Ekle"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    type_text(dialog.name_input(), QStringLiteral("Ayşe Kaya"));
    QLineEdit* phone = phone_at_end(dialog);
    // Taken as it stands, the text would hold the prefix twice: 0505321234567, cut to eleven
    // digits, would become 0505 321 23 45. The repeated 05 has to go.
    QTest::keyClicks(phone, QStringLiteral("05321234567"));
    QCOMPARE(phone->text(), QStringLiteral("0532 123 45 67"));
    QCOMPARE(phone->cursorPosition(), 14);
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QCOMPARE(dialog.get_data().second, QStringLiteral("0532 123 45 67"));
}

void TstCustomerDialogs::letter_in_phone_is_ignored() {
    CustomerDialog dialog(QStringLiteral("Müşteri Düzenle"), QStringLiteral("Ali"),
                          QStringLiteral("0532 123 45 67"));
    QVERIFY(show_with_focus_on(dialog, dialog.name_input()));
    // Tab selects the whole number: a letter typed then must not replace it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QLineEdit* phone = dialog.phone_input();
    QCOMPARE(QApplication::focusWidget(), phone);
    QCOMPARE(phone->selectedText(), QStringLiteral("0532 123 45 67"));
    // A line edit removes its selection before inserting, so dropping the letter alone would still
    // lose the number; the old text has to remain whole.
    QTest::keyClick(phone, Qt::Key_A);
    QCOMPARE(phone->text(), QStringLiteral("0532 123 45 67"));
    phone->end(false);
    // The Backspace after the x takes the 7, which shows that the x left nothing in the text, not
    // even a moved cursor. The 8 then completes a new number.
    QTest::keyClicks(phone, QStringLiteral("x"));
    QTest::keyClick(phone, Qt::Key_Backspace);
    QCOMPARE(phone->text(), QStringLiteral("0532 123 45 6"));
    QTest::keyClicks(phone, QStringLiteral("8"));
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    QCOMPARE(dialog.get_data(),
             std::make_pair(QStringLiteral("Ali"), QStringLiteral("0532 123 45 68")));
}

QTEST_MAIN(TstCustomerDialogs)
#include "tst_customer_dialogs.moc"
