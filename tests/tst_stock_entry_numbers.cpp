// The new stock entry's number fields typed key by key as shop staff type them, on SQLite and
// MariaDB: what the save stores (read back with plain SQL), what the fields show before the
// save, and the texts and pieces a save refuses.
#include "domain/stock_entry_check.h"
#include "tst_stock_fixture.h"
#include "typed_number.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace stocktest;
using testsupport::type_into;

namespace {

// Drives the stock entry page through real key and mouse events and compares what is typed, shown
// and stored. A slot opens the page on the row's database, types into the number fields, clicks
// save, and then looks at the recorded message boxes and at the products table, read with plain
// SQL rather than through the page. Refusals are tested twice: through the page, where nothing may
// reach the table, and by calling the rule function directly. The box recorder has to exist before
// save is clicked, because it answers the box that the click opens.
int stored_products(const DbFixture& fx) {
    return fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt();
}

} // namespace

// Qt Test pairs slots by name: the slot ending in _data fills the table, and its partner runs once
// for each row. A column name in addColumn must match the QFETCH variable and its type.
class TstStockEntryNumbers : public QObject {
    Q_OBJECT
private slots:
    void typed_numbers_are_stored_data();
    void typed_numbers_are_stored();
    void refused_save_data();
    void refused_save();
    void estimate_follows_typing_data() { VELMORA_BACKEND_ROWS(); }
    void estimate_follows_typing();
    void piece_refusal_data();
    void piece_refusal();
};

void TstStockEntryNumbers::typed_numbers_are_stored_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("labor");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<double>("weight_gr");
    QTest::addColumn<double>("labor_milyem");
    QTest::addColumn<int>("stock_quantity");
    QTest::addColumn<QString>("weight_shown");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: decimal commas", b) << b << "12,5"
                                               << "0,085"
                                               << "3" << 12.5 << 0.085 << 3 << "12.50 gr";
        QTest::addRow("%s: decimal points", b) << b << "7.25"
                                               << "0.12"
                                               << "10" << 7.25 << 0.12 << 10 << "7.25 gr";
        // One mark followed by three digits could also be read as 1500; the row pins 1.5 in the
        // table and 1.50 gr in the field.
        QTest::addRow("%s: three decimals are grams, not thousands", b)
            << b << "1.500"
            << "0,1"
            << "2" << 1.5 << 0.1 << 2 << "1.50 gr";
        QTest::addRow("%s: the unit typed along", b) << b << "3,75 gr"
                                                     << "0,05"
                                                     << "1" << 3.75 << 0.05 << 1 << "3.75 gr";
    }
}

void TstStockEntryNumbers::typed_numbers_are_stored() {
    OPEN_BACKEND(fx);
    QFETCH(QString, weight);
    QFETCH(QString, labor);
    QFETCH(QString, stock);
    QFETCH(double, weight_gr);
    QFETCH(double, labor_milyem);
    QFETCH(int, stock_quantity);
    QFETCH(QString, weight_shown);
    // Locals are destroyed in reverse order, so the page goes first, while the box answerer and
    // the temporary folder are still in place.
    InTempDir here;
    Answers answers;
    auto page = open_page();
    QVERIFY(shown_and_active(page.get()));
    type_into(page->spin_weight(), weight);
    // Checked before the save, so staff see the number as it was understood: typed 12,5 becomes
    // 12.50 gr.
    QCOMPARE(page->spin_weight()->text(), weight_shown);
    type_into(page->spin_labor(), labor);
    type_into(page->spin_stock(), stock);
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    // The size is checked before the index below, because a failed QCOMPARE leaves the function
    // and so prevents reading an empty list.
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Başarılı"));
    const QList<QVariantList> rows =
        fx.rows(QStringLiteral("SELECT weight_gr, labor_milyem, stock_quantity FROM products"));
    QCOMPARE(rows.size(), 1);
    // QCOMPARE on doubles allows a tiny relative difference, so a value such as 0.085 need not
    // come back from the database bit for bit.
    QCOMPARE(rows[0][0].toDouble(), weight_gr);
    QCOMPARE(rows[0][1].toDouble(), labor_milyem);
    QCOMPARE(rows[0][2].toInt(), stock_quantity);
}

void TstStockEntryNumbers::refused_save_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("field"); // weight, labor or stock
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: two decimal marks", b)
            << b << "weight"
            << "1.2.3"
            << "\"Ağırlık\" alanı: \"1.2.3\" geçerli bir sayı değil.";
        QTest::addRow("%s: a fraction of a piece", b)
            << b << "stock"
            << "1,5"
            << "\"Stok Adedi\" alanı: \"1,5\" tam sayı olmalı.";
        QTest::addRow("%s: labour above its range", b)
            << b << "labor"
            << "1,5"
            << "\"İşçilik\" alanı 0.000 ile 1.000 arasında olmalı.";
        QTest::addRow("%s: an empty weight", b) << b << "weight"
                                                << ""
                                                << "\"Ağırlık\" alanı boş bırakılamaz.";
        // 0,00 is a readable number; the expected text is the one stock_entry_refusal gives for a
        // worked piece without weight.
        QTest::addRow("%s: a worked piece of 0 g", b) << b << "weight"
                                                      << "0,00"
                                                      << "Ağırlık 0 gr'dan büyük olmalıdır.";
    }
}

// The refused text stays in its field with its reason below it, the save shows the reason,
// and nothing is stored; the corrected text is then saved.
void TstStockEntryNumbers::refused_save() {
    OPEN_BACKEND(fx);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    QVERIFY(shown_and_active(page.get()));
    // With a valid weight in place, the labour and stock rows can fail only on the field under
    // test. The weight rows overwrite it.
    type_into(page->spin_weight(), QStringLiteral("5"));
    QDoubleSpinBox* box = field == QLatin1String("weight")  ? page->spin_weight()
                          : field == QLatin1String("labor") ? page->spin_labor()
                                                            : page->spin_stock();
    type_into(box, typed);
    // Gives access to error(), which QDoubleSpinBox lacks. The cast yields null for another class,
    // hence the check before its use.
    auto* numbers = qobject_cast<NumberSpinBox*>(box);
    QVERIFY(numbers);
    // Two kinds of refusal share this test: one the field reports by itself, and one that comes up
    // only on save. The checks on the hint apply to the first kind.
    const bool text_refused = !numbers->error().isEmpty();
    if (text_refused) {
        QCOMPARE(numbers->error(), message);
        // cleanText() leaves out the unit, so it can be compared with the typed keys: 1.2.3 must
        // stay as it was entered.
        QCOMPARE(box->cleanText(), typed);
        const QList<QLabel*> hints = box->parentWidget()->findChildren<QLabel*>();
        QCOMPARE(hints.size(), 1);
        QCOMPARE(hints[0]->text(), message);
        QVERIFY(hints[0]->isVisible());
        // No estimate from the value the field held before.
        if (box != page->spin_stock()) {
            QCOMPARE(page->lbl_calc_detail()->text(), message);
            QCOMPARE(page->spin_final_price()->text(), QStringLiteral("0.00 TL"));
        }
    }
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Uyarı"));
    QCOMPARE(answers.boxes[0].message, message);
    QCOMPARE(stored_products(fx), 0);

    // The correction has to fit the field: 2 suits weight and stock but lies above the labour
    // limit of 1.000.
    type_into(box, field == QLatin1String("labor") ? QStringLiteral("0,1") : QStringLiteral("2"));
    QVERIFY(numbers->error().isEmpty());
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    // The list still holds the warning from the first click, so the success box is the second
    // entry.
    QCOMPARE(answers.boxes.size(), 2);
    QCOMPARE(answers.boxes[1].title, QStringLiteral("Başarılı"));
    QCOMPARE(stored_products(fx), 1);
}

void TstStockEntryNumbers::estimate_follows_typing() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    QVERIFY(shown_and_active(page.get()));
    RatesRecord rates;
    rates.insert(QStringLiteral("HAS"), {QStringLiteral("Has Altın"), {}, 99, 100});
    page->set_current_rates(rates);
    // Keys go straight to the field so that the focus stays there for the checks that follow;
    // selectAll makes them replace the old content.
    page->spin_weight()->setFocus();
    page->spin_weight()->selectAll();
    QTest::keyClicks(page->spin_weight(), QStringLiteral("5,0"));
    // Before leaving the field: the estimate already uses 5 g, and the line below it says
    // what will be stored.
    QCOMPARE(page->spin_final_price()->text(), QStringLiteral("518.00 TL"));
    // The label is looked up once and its pointer kept, so after Tab the same label must still
    // exist and be hidden.
    const QList<QLabel*> hints = page->spin_weight()->parentWidget()->findChildren<QLabel*>();
    QCOMPARE(hints.size(), 1);
    QCOMPARE(hints[0]->text(), QStringLiteral("Kaydedilecek: 5.00 gr"));
    QTest::keyClick(page->spin_weight(), Qt::Key_Tab);
    QCOMPARE(page->spin_weight()->text(), QStringLiteral("5.00 gr"));
    QVERIFY(hints[0]->isHidden());
    QVERIFY(answers.boxes.isEmpty());
}

// No backend column here: the rule is a plain function of category, name and weight. An empty
// refusal means the piece is accepted.
void TstStockEntryNumbers::piece_refusal_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("worked piece with weight") << "Bilezik"
                                              << "" << 0.01 << "";
    QTest::newRow("worked piece of 0 g") << "Yüzük"
                                         << "Taşlı" << 0.0 << "Ağırlık 0 gr'dan büyük olmalıdır.";
    QTest::newRow("negative weight") << "Diğer"
                                     << "" << -1.0 << "Ağırlık 0 gr'dan büyük olmalıdır.";
    // Coins are exempt from the weight rule: 0 g passes here, while the ring above is refused at
    // the same weight.
    QTest::newRow("coin of 0 g") << "Sarrafiye"
                                 << "Yeni Çeyrek" << 0.0 << "";
    // A name of blanks counts as no name. The weight of 5 g is valid, so the missing name and
    // category are the sole reason.
    QTest::newRow("no name, no category") << ""
                                          << "  " << 5.0 << "Ürün adı veya kategori girilmelidir.";
    QTest::newRow("a name without category") << ""
                                             << "Künye" << 5.0 << "";
}

void TstStockEntryNumbers::piece_refusal() {
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(double, weight);
    QFETCH(QString, refusal);
    QCOMPARE(stock_entry_refusal(category, name, weight), refusal);
}

// The page is a widget, so this main has to create a full QApplication.
QTEST_MAIN(TstStockEntryNumbers)
#include "tst_stock_entry_numbers.moc"
