// The manual product dialog's number fields typed key by key, from the counter's button to
// the stored product row (plain SQL, SQLite and MariaDB): Turkish and English decimals both
// store the intended figure, and a refused text is never accepted.
#include "tst_pos_fixture.h"
#include "typed_number.h"
#include "ui/custom_message_box.h"
#include "ui/manual_product_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSqlQuery>

using namespace postest;
using testsupport::type_into;

namespace {

// The texts exactly as keyed in, kept as strings so that turning them into numbers is left to the
// dialog's fields.
struct Typed {
    QString weight;
    QString labor;
    QString extra; // profit in sale mode, discount in purchase mode
};

} // namespace

// Lets the data table carry a Typed through addColumn and QFETCH. The macro specialises a
// template, so it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Typed)

class TstManualProductNumbers : public QObject {
    Q_OBJECT
private slots:
    // The answerers below capture locals of the running test by reference. QtTest calls this after
    // every test row, even a failed one, so no later box can reach a dead list.
    void cleanup() { CustomMessageBox::clear_answerer(); }
    void typed_piece_is_stored_data();
    void typed_piece_is_stored();
    void refused_text_is_not_accepted_data();
    void refused_text_is_not_accepted();
};

// Each row pairs keyed text with the two numbers expected in the products row and the total
// expected in the cart. "1.500" has to be read as fifteen hundred, while "7.5" is seven and a
// half.
void TstManualProductNumbers::typed_piece_is_stored_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<double>("weight_gr");
    QTest::addColumn<double>("labor_milyem");
    QTest::addColumn<QString>("total");
    for (const char* b : {"sqlite", "mariadb"}) {
        // 12.5 x (0.916 + 0.12) x 100 + 1500
        QTest::addRow("%s: commas, profit grouped", b)
            << b << "SALE" << Typed{"12,5", "0,12", "1.500"} << 12.5 << 0.12 << "2795.00";
        // 7.5 x (0.916 + 0.1) x 100 + 250.50
        QTest::addRow("%s: points, profit with a decimal comma", b)
            << b << "SALE" << Typed{"7.5", "0.1", "250,50"} << 7.5 << 0.1 << "1012.50";
        // 10 x (0.916 + 0) x 95 - 1.50
        QTest::addRow("%s: purchase, discount with a decimal comma", b)
            << b << "PURCHASE" << Typed{"10", "0", "1,5"} << 10.0 << 0.0 << "868.70";
    }
}

// Runs the whole path: the counter's button calls the runner, the runner fills in a real dialog,
// and the page turns the returned record into a product row and a cart row.
void TstManualProductNumbers::typed_piece_is_stored() {
    QFETCH(QString, mode);
    QFETCH(Typed, typed);
    QFETCH(double, weight_gr);
    QFETCH(double, labor_milyem);
    QFETCH(QString, total);
    PosFixture fx;
    POS_OPEN(fx);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    set_counter_mode(page, *transaction_mode_from_text(mode));
    QStringList boxes;
    // Answers a box with its first button and keeps its message, so an unexpected refusal shows up
    // as text in the comparison below.
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        boxes << box.message();
        return box.buttons().value(0);
    });
    // Stands in for the page's own way of opening the dialog. It clicks OK on a shown dialog
    // without an event loop of its own; nullopt means that nothing was accepted and leaves the
    // cart empty.
    page.set_manual_product_runner([&](QWidget* parent, const RatesRecord& rates,
                                       TransactionMode m) -> std::optional<ManualProductRecord> {
        ManualProductDialog dialog(parent, rates, m);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) return std::nullopt;
        QApplication::setActiveWindow(&dialog);
        dialog.category_combo()->setCurrentText(QStringLiteral("Yüzük"));
        type_into(dialog.weight_input(), typed.weight);
        type_into(dialog.labor_input(), typed.labor);
        // The third text goes to the field that belongs to the mode: a discount lowers a purchase
        // total, a profit raises a sale total.
        type_into(m == TransactionMode::Purchase ? dialog.discount_input() : dialog.profit_input(),
                  typed.extra);
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        if (dialog.result() != QDialog::Accepted) return std::nullopt;
        return dialog.get_data();
    });
    QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    // Checked before the cart, so that a refused field fails here with its message and not merely
    // as a missing row.
    QCOMPARE(boxes, QStringList());
    QCOMPARE(cart_rows(page), 1);
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), total);
    QSqlQuery q = fx.raw("SELECT weight_gr, labor_milyem, category FROM products WHERE barcode = ?",
                         {cell(page, 0, POSWindow::COL_BARCODE)});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), weight_gr);
    QCOMPARE(q.value(1).toDouble(), labor_milyem);
    QCOMPARE(q.value(2).toString(), QStringLiteral("Yüzük"));
    q.finish();
}

// The first two texts are not numbers, "2" is a number outside the labour range, and the last is
// empty. Each has its own message naming the field.
void TstManualProductNumbers::refused_text_is_not_accepted_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("weight with two marks")
        << "weight"
        << "1.2.3"
        << "\"Ağırlık\" alanı: \"1.2.3\" geçerli bir sayı değil.";
    QTest::newRow("profit in groups of two")
        << "profit"
        << "1,50,00"
        << "\"Kar\" alanı: \"1,50,00\" geçerli bir sayı değil.";
    QTest::newRow("labour above its range") << "labor"
                                            << "2"
                                            << "\"İşçilik\" alanı 0.000 ile 1.000 arasında olmalı.";
    QTest::newRow("empty weight") << "weight"
                                  << ""
                                  << "\"Ağırlık\" alanı boş bırakılamaz.";
}

// OK with a refused text shows its reason and keeps the dialog open; once corrected it is
// accepted with the corrected value.
void TstManualProductNumbers::refused_text_is_not_accepted() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    RatesRecord rates = shop_rates();
    ManualProductDialog dialog(nullptr, rates, TransactionMode::Sale);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    QStringList boxes;
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        boxes << box.title() + QLatin1Char('|') + box.message();
        return box.buttons().value(0);
    });
    // Any field name other than "weight" or "labor" selects the profit field.
    NumberSpinBox* box = field == QLatin1String("weight")  ? dialog.weight_input()
                         : field == QLatin1String("labor") ? dialog.labor_input()
                                                           : dialog.profit_input();
    // A valid weight comes first, so in the labour and profit rows the tested field is the only
    // one refused. In the weight rows it leaves an earlier value of 5 that must not feed the
    // total.
    type_into(dialog.weight_input(), QStringLiteral("5"));
    type_into(box, typed);
    QCOMPARE(box->error(), message);
    // The refused text stays in the field as typed, neither cleared nor rounded into range.
    QCOMPARE(box->cleanText(), typed);
    // No total from the value the field held before.
    QCOMPARE(dialog.formula_label()->text(), message);
    QCOMPARE(dialog.total_display()->value(), 0.0);
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(boxes, QStringList{QStringLiteral("Uyarı|") + message});
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not finished, which is why visibility is
    // checked as well.
    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // not accepted (yet)

    // 0,5 suits all three fields, including labour with its upper limit of 1.
    type_into(box, QStringLiteral("0,5"));
    QVERIFY(box->error().isEmpty());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Still the one box from the first click: the accepted click shows none.
    QCOMPARE(boxes.size(), 1);
    const ManualProductRecord rec = dialog.get_data();
    if (field == QLatin1String("weight")) QCOMPARE(rec.weight, 0.5);
    if (field == QLatin1String("labor")) QCOMPARE(rec.labor_milyem, 0.5);
    if (field == QLatin1String("profit")) QCOMPARE(rec.profit_tl, 0.5);
}

QTEST_MAIN(TstManualProductNumbers)
#include "tst_manual_product_numbers.moc"
