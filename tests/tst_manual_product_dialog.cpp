/*
 * Drives a ManualProductDialog through its input widgets and checks the purity, labour, price,
 * label texts and returned record that result. Each test builds its own dialog from a small
 * made-up rate table, so no widget state passes from one test to the next. The data functions
 * supply rows that the test of the same name fetches by column name. Changes reach the dialog
 * through its change handlers, so the order of the setter calls matters: choosing a category or
 * purity can overwrite the labour. The dialogs are not shown; values are read straight from the
 * widgets.
 */
#include "ui/manual_product_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Builds a rate table with buy before sell in each pair. Leaving out the 22_AYAR numbers still
// inserts that entry with zero rates, while with_22 = false leaves the key out altogether. The
// pricing tests need both cases, since each must fall back to the HAS rate.
RatesRecord rates_with(double has_buy, double has_sell, double ayar22_buy = 0.0,
                       double ayar22_sell = 0.0, bool with_22 = true) {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", has_buy, has_sell});
    if (with_22) r.insert("22_AYAR", {"22 Ayar", "", ayar22_buy, ayar22_sell});
    return r;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data is not a test itself: it runs first and fills the table for the slot it is
// named after, which then runs once per row.
class TstManualProductDialog : public QObject {
    Q_OBJECT
private slots:
    void opens_with_first_entries_data();
    void opens_with_first_entries();
    void category_presets_data();
    void category_presets();
    void has_category_keeps_labour_for_carat_purity();
    void scrap_keeps_chosen_purity();
    void price_and_lines_data();
    void price_and_lines();
    void total_is_capped();
    void total_text_grouped_whatever_the_locale();
    void get_data_record_data();
    void get_data_record();
};

// The same HAS entry serves both rows: a sale must quote its sell rate, 2950.50, and a purchase
// its buy rate, 2900.25.
void TstManualProductDialog::opens_with_first_entries_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("rate_line");
    QTest::newRow("sale") << "SALE"
                          << "Barkodsuz Ürün Satışı"
                          << "Baz Alınan Kur: 2,950.50 TL";
    QTest::newRow("purchase") << "PURCHASE"
                              << "Barkodsuz Ürün Alışı (Bozma)"
                              << "Baz Alınan Kur: 2,900.25 TL";
}

void TstManualProductDialog::opens_with_first_entries() {
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, rate_line);
    // The parsed mode is dereferenced without a check, so a row may hold only mode texts that the
    // parser accepts.
    ManualProductDialog d(nullptr, rates_with(2900.25, 2950.5), *transaction_mode_from_text(mode));
    QCOMPARE(d.windowTitle(), title);
    QCOMPARE(d.size(), QSize(450, 500));
    QCOMPARE(d.category_combo()->count(), 12);
    QCOMPARE(d.category_combo()->currentText(), QString("Bilezik"));
    QCOMPARE(d.category_combo()->itemText(11), QString("Diğer"));
    QCOMPARE(d.purity_combo()->count(), 6);
    QCOMPARE(d.purity_combo()->currentText(), QString("22 Ayar (0.916)"));
    QCOMPARE(d.weight_input()->value(), 0.01);
    // The category handler has not run: no preset labour yet, no price yet.
    QCOMPARE(d.labor_input()->value(), 0.0);
    // Pricing 0.01 gr at 0.916 and 2950.50 would give about 27.03, so a zero here shows that
    // opening the dialog did not calculate. The rate line also still lacks the bracketed source
    // that it carries after a calculation.
    QCOMPARE(d.total_display()->value(), 0.0);
    QCOMPARE(d.total_display()->text(), QString("0.00 TL"));
    QCOMPARE(d.rate_label()->text(), rate_line);
    QCOMPARE(d.formula_label()->text(), QString("Hesap: Gram x (Ayar + İşçilik) x Kur"));
    QCOMPARE(d.name_input()->placeholderText(), QString("Ürün Adı (İsteğe Bağlı)"));
    const bool purchase = mode == "PURCHASE";
    // isHidden() reports an explicit hide. isVisible() would be false for both fields, because the
    // dialog itself is never shown.
    QCOMPARE(d.profit_input()->isHidden(), purchase);
    QCOMPARE(d.discount_input()->isHidden(), !purchase);
}

// The rows cover the three outcomes for purity and labour: a category that sets both (Bilezik,
// Alyans, Has Altın), one that keeps the purity but clears the labour (Hurda Altın), and ones that
// keep the purity and set the usual 0.120.
void TstManualProductDialog::category_presets_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("purity");
    QTest::addColumn<double>("labour");
    // Starting from "18 Ayar (0.750)" so that "unchanged" is visible.
    QTest::newRow("Bilezik") << "Bilezik"
                             << "22 Ayar (0.916)" << 0.120;
    QTest::newRow("Alyans") << "Alyans"
                            << "14 Ayar (0.585)" << 0.120;
    QTest::newRow("Has Altın") << "Has Altın"
                               << "Has (0.995)" << 0.0;
    QTest::newRow("Hurda Altın") << "Hurda Altın"
                                 << "18 Ayar (0.750)" << 0.0;
    QTest::newRow("Kolye") << "Kolye"
                           << "18 Ayar (0.750)" << 0.120;
    QTest::newRow("Diğer") << "Diğer"
                           << "18 Ayar (0.750)" << 0.120;
}

void TstManualProductDialog::category_presets() {
    QFETCH(QString, category);
    QFETCH(QString, purity);
    QFETCH(double, labour);
    ManualProductDialog d(nullptr, rates_with(95, 100));
    // Leave the first entry first, so that choosing "Bilezik" is a change too.
    d.category_combo()->setCurrentText("Saat");
    // Purity comes before labour because a purity change can reset the labour. The 0.5 that
    // follows matches no preset, so a handler that fails to write the labour is caught in every
    // row.
    d.purity_combo()->setCurrentText("18 Ayar (0.750)");
    d.labor_input()->setValue(0.5);
    d.category_combo()->setCurrentText(category);
    QCOMPARE(d.purity_combo()->currentText(), purity);
    QCOMPARE(d.labor_input()->value(), labour);
}

// Labour depends on category and purity together. Under "Has Altın" it stays 0 even for a carat
// purity; under "Kolye" a Has purity clears it and a carat purity restores 0.120.
void TstManualProductDialog::has_category_keeps_labour_for_carat_purity() {
    ManualProductDialog d(nullptr, rates_with(95, 100));
    d.category_combo()->setCurrentText("Has Altın");
    QCOMPARE(d.purity_combo()->currentText(), QString("Has (0.995)"));
    QCOMPARE(d.labor_input()->value(), 0.0);
    d.purity_combo()->setCurrentText("22 Ayar (0.916)");
    QCOMPARE(d.labor_input()->value(), 0.0);
    // A carat purity on an ordinary category brings the preset labour back.
    d.category_combo()->setCurrentText("Kolye");
    d.purity_combo()->setCurrentText("Has (0.999)");
    QCOMPARE(d.labor_input()->value(), 0.0);
    d.purity_combo()->setCurrentText("8 Ayar (0.333)");
    QCOMPARE(d.labor_input()->value(), 0.120);
}

// The purity is chosen before the category, so this shows that switching to scrap does not replace
// it. A later purity change under scrap must not bring the preset labour back either.
void TstManualProductDialog::scrap_keeps_chosen_purity() {
    ManualProductDialog d(nullptr, rates_with(95, 100));
    d.purity_combo()->setCurrentText("14 Ayar (0.585)");
    d.category_combo()->setCurrentText("Hurda Altın");
    QCOMPARE(d.purity_combo()->currentText(), QString("14 Ayar (0.585)"));
    QCOMPARE(d.labor_input()->value(), 0.0);
    d.purity_combo()->setCurrentText("22 Ayar (0.916)");
    QCOMPARE(d.labor_input()->value(), 0.0);
}

// With a usable 22_AYAR rate the metal is priced at that rate and the labour at the HAS rate: 1 x
// 90 + 0.12 x 100 + 5 = 107. Otherwise purity and labour are added and both priced at HAS.
void TstManualProductDialog::price_and_lines_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<RatesRecord>("rates");
    QTest::addColumn<double>("extra");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("rate_line");
    QTest::addColumn<QString>("formula");
    // "Bilezik", "22 Ayar (0.916)", 1 gr, labour 0.120 in every row.
    QTest::newRow("22-carat bracelet") << "SALE" << rates_with(95, 100, 85, 90) << 5.0 << 107.0
                                       << "Baz Alınan Kur (22 Ayar): 90.00 TL"
                                       << "Özel Hesap: [(1.0gr x 90.0) + İşçilik] + 5.0 TL Kar";
    // Fallback to HAS: 1 x (0.916 + 0.12) x 100 + 5 = 108.6. The next row expects the same total
    // from an entry whose sell rate is 0, even though its buy rate is 85, so the rate tested is
    // the one for the current mode.
    QTest::newRow("no 22_AYAR entry") << "SALE" << rates_with(95, 100, 0, 0, false) << 5.0 << 108.6
                                      << "Baz Alınan Kur (Has Satış): 100.00 TL"
                                      << "Hesap: [1.0gr x (0.916 + 0.12) x Kur] + 5.0 TL Kar";
    QTest::newRow("22_AYAR rate of 0") << "SALE" << rates_with(95, 100, 85, 0) << 5.0 << 108.6
                                       << "Baz Alınan Kur (Has Satış): 100.00 TL"
                                       << "Hesap: [1.0gr x (0.916 + 0.12) x Kur] + 5.0 TL Kar";
    // A purchase takes the buy rate and subtracts the extra: 1.036 x 95 = 98.42, less 10 gives
    // 88.42.
    QTest::newRow("purchase with discount")
        << "PURCHASE" << rates_with(95, 100, 0, 0, false) << 10.0 << 88.42
        << "Baz Alınan Kur (Has Alış): 95.00 TL"
        << "Hesap: [1.0gr x (0.916 + 0.12) x Kur] - 10.0 TL Pazarlık";
    // Both parts use buy rates: 1 x 80 + 0.12 x 95 = 91.4, less 10 gives 81.4.
    QTest::newRow("purchase bracelet uses 22_AYAR buy")
        << "PURCHASE" << rates_with(95, 100, 80, 90) << 10.0 << 81.4
        << "Baz Alınan Kur (22 Ayar): 80.00 TL"
        << "Özel Hesap: [(1.0gr x 80.0) + İşçilik] - 10.0 TL Pazarlık";
    // 98.42 - 500 would be negative, so the total stops at 0, while the formula line still shows
    // the full discount.
    QTest::newRow("discount larger than base")
        << "PURCHASE" << rates_with(95, 100, 0, 0, false) << 500.0 << 0.0
        << "Baz Alınan Kur (Has Alış): 95.00 TL"
        << "Hesap: [1.0gr x (0.916 + 0.12) x Kur] - 500.0 TL Pazarlık";
    // An empty table counts as a rate of 0, which leaves just the profit as the total.
    QTest::newRow("no rates") << "SALE" << RatesRecord() << 7.5 << 7.5
                              << "Baz Alınan Kur (Has Satış): 0.00 TL"
                              << "Hesap: [1.0gr x (0.916 + 0.12) x Kur] + 7.5 TL Kar";
    // 1.036 x 2950.5 = 3056.718, which is rounded to two decimals.
    QTest::newRow("grouped rate line") << "SALE" << rates_with(2900, 2950.5, 0, 0, false) << 0.0
                                       << 3056.72 << "Baz Alınan Kur (Has Satış): 2,950.50 TL"
                                       << "Hesap: [1.0gr x (0.916 + 0.12) x Kur] + 0.0 TL Kar";
}

void TstManualProductDialog::price_and_lines() {
    QFETCH(QString, mode);
    QFETCH(RatesRecord, rates);
    QFETCH(double, extra);
    QFETCH(double, total);
    QFETCH(QString, rate_line);
    QFETCH(QString, formula);
    ManualProductDialog d(nullptr, rates, *transaction_mode_from_text(mode));
    d.weight_input()->setValue(1.0);
    d.labor_input()->setValue(0.120);
    (mode == "SALE" ? d.profit_input() : d.discount_input())->setValue(extra);
    // The hidden field of the other mode takes no part.
    (mode == "SALE" ? d.discount_input() : d.profit_input())->setValue(33.0);
    // The last setter call went to the hidden field, so a stray 33 in the total would show up
    // here.
    QCOMPARE(d.total_display()->value(), total);
    QCOMPARE(d.rate_label()->text(), rate_line);
    QCOMPARE(d.formula_label()->text(), formula);
    // The record must carry the price as displayed, after rounding and the floor at 0.
    QCOMPARE(d.get_data().price, total);
}

void TstManualProductDialog::total_is_capped() {
    ManualProductDialog d(nullptr, rates_with(9000, 10000, 0, 0, false));
    d.labor_input()->setValue(0.12);
    // 10000 x (0.916 + 0.12) x 10000 = 103,600,000, far above the 10,000,000 limit that both the
    // display and the record must respect.
    d.weight_input()->setValue(10000.0);
    QCOMPARE(d.total_display()->value(), 10000000.0);
    QCOMPARE(d.get_data().price, 10000000.0);
}

void TstManualProductDialog::total_text_grouped_whatever_the_locale() {
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because the setting is shared by the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    {
        // The dialog is built after the default locale changes, since widgets pick up their locale
        // when created. No mode is passed, and the expected total uses the sell rate, so the
        // default is a sale.
        ManualProductDialog d(nullptr, rates_with(2900, 2950.5, 0, 0, false));
        d.labor_input()->setValue(0.12);
        d.weight_input()->setValue(5.05);
        QCOMPARE(d.total_display()->value(), 15436.43); // 5.05 x 1.036 x 2950.5
        QCOMPARE(d.total_display()->text(), QString("15,436.43 TL"));
        // Weights read with a decimal point, never a Turkish decimal comma.
        d.weight_input()->clear();
        // Typing goes through the spin box's own parsing, which setValue() would bypass.
        // interpretText() then commits the typed text without needing Enter or a loss of focus.
        QTest::keyClicks(d.weight_input(), "2.5");
        d.weight_input()->interpretText();
        QCOMPARE(d.weight_input()->value(), 2.5);
        QCOMPARE(d.weight_input()->text(), QString("2.50 gr"));
    }
    QLocale::setDefault(before);
}

// A name that is empty or all spaces is replaced by the category; other names lose their outer
// spaces. The amount belonging to the other mode must come back as 0.
void TstManualProductDialog::get_data_record_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed_name");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("discount");
    QTest::newRow("sale, empty name") << "SALE"
                                      << ""
                                      << "Kolye" << 20.0 << 0.0;
    QTest::newRow("sale, spaces only") << "SALE"
                                       << "   "
                                       << "Kolye" << 20.0 << 0.0;
    QTest::newRow("purchase, trimmed name") << "PURCHASE"
                                            << "  Eski kolye "
                                            << "Eski kolye" << 0.0 << 15.0;
}

void TstManualProductDialog::get_data_record() {
    QFETCH(QString, mode);
    QFETCH(QString, typed_name);
    QFETCH(QString, name);
    QFETCH(double, profit);
    QFETCH(double, discount);
    ManualProductDialog d(nullptr, rates_with(95, 100), *transaction_mode_from_text(mode));
    d.category_combo()->setCurrentText("Kolye");
    d.purity_combo()->setCurrentText("14 Ayar (0.585)");
    d.name_input()->setText(typed_name);
    d.weight_input()->setValue(3.25);
    // Set after category and purity, whose handlers would otherwise replace 0.085 with a preset.
    d.labor_input()->setValue(0.085);
    // Both amounts are filled in whatever the mode, so the 0 expected for the unused one must come
    // from get_data() and not from an untouched field.
    d.profit_input()->setValue(20.0);
    d.discount_input()->setValue(15.0);
    const ManualProductRecord rec = d.get_data();
    QCOMPARE(rec.name, name);
    QCOMPARE(rec.category, QString("Kolye"));
    QCOMPARE(rec.weight, 3.25);
    QCOMPARE(rec.purity, 0.585);
    QCOMPARE(rec.labor_milyem, 0.085);
    QCOMPARE(rec.profit_tl, profit);
    QCOMPARE(rec.discount_tl, discount);
    QCOMPARE(rec.price, d.total_display()->value());
}

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TstManualProductDialog)
#include "tst_manual_product_dialog.moc"
