// The new stock entry tab on SQLite and MariaDB: the estimate, the labour defaults, the save,
// the live label preview and printing through the print seam (read back with pdftoppm and
// zbarimg).
#include "database/stock_queries.h"
#include "services/barcode_manager.h"
#include "tst_stock_fixture.h"
#include "tst_stock_oracles.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>

using namespace stocktest;

namespace {

// The "HAS" entry has a buy price one below its sell price, so has_rate(100.0) holds 99 and 100.
// An estimate built on the wrong side, or on the "USD" entry beside it, gives a different figure
// and fails the comparison.
RatesRecord has_rate(double sell) {
    RatesRecord r;
    r.insert(QStringLiteral("HAS"), {QStringLiteral("Has Altın"), {}, sell - 1, sell});
    r.insert(QStringLiteral("USD"), {QStringLiteral("Dolar"), {}, 30, 31});
    return r;
}

// Picks an entry by its exact text, as a user would, so the page's own change handling runs. A
// missing text yields false, which is why callers wrap the call in QVERIFY. Choosing the entry
// already selected changes nothing and sends no change signal.
[[nodiscard]] bool choose(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    VERIFY2_OR_FALSE(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
    return true;
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name plus "_data", here once
// per database backend. Each test opens its own backend, temporary folder, recorded message boxes
// and page, so no form state passes from one to the next.
class TstStockEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void new_page_uses_fallback_rate_data() { VELMORA_BACKEND_ROWS(); }
    void new_page_uses_fallback_rate();
    void estimate_follows_rates_data() { VELMORA_BACKEND_ROWS(); }
    void estimate_follows_rates();
    void labour_rules_in_order_data() { VELMORA_BACKEND_ROWS(); }
    void labour_rules_in_order();
    void category_draws_new_code_data() { VELMORA_BACKEND_ROWS(); }
    void category_draws_new_code();
    void save_stores_form_data() { VELMORA_BACKEND_ROWS(); }
    void save_stores_form();
    void two_saves_two_codes_data() { VELMORA_BACKEND_ROWS(); }
    void two_saves_two_codes();
    void save_refuses_code_in_use_data() { VELMORA_BACKEND_ROWS(); }
    void save_refuses_code_in_use();
    void preview_reads_back_data() { VELMORA_BACKEND_ROWS(); }
    void preview_reads_back();
    void printed_label_reads_back_data() { VELMORA_BACKEND_ROWS(); }
    void printed_label_reads_back();
    void cancelled_print_prints_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void cancelled_print_prints_nothing();
    void unencodable_code_fails_print_data() { VELMORA_BACKEND_ROWS(); }
    void unencodable_code_fails_print();
    // Declared without the shared macro because its rows also carry the answer to the message box
    // and whether a print is expected.
    void save_offers_saved_label_data();
    void save_offers_saved_label();
    void print_ignores_file_replaced_meanwhile_data() { VELMORA_BACKEND_ROWS(); }
    void print_ignores_file_replaced_meanwhile();
};

// Runs once before the tests. A failure here stops the whole run, so a missing tool is reported
// once, not as a decoding failure in each label test.
void TstStockEntry::initTestCase() {
    QVERIFY2(stocktest::tools_present(), "zbarimg and pdftoppm are needed (scripts/install-deps)");
}

void TstStockEntry::new_page_uses_fallback_rate() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    // The temporary folder has to be in place before this call: opening the page already writes a
    // preview image to the data folder. No rates are set afterwards, so the page has to fall back
    // on its own.
    auto page = open_page();
    QCOMPARE(page->tabs()->currentIndex(), 0);
    QCOMPARE(page->cmb_category()->currentText(), QStringLiteral("Bilezik"));
    QCOMPARE(page->cmb_category()->count(), 12);
    QCOMPARE(page->cmb_purity()->currentText(), QStringLiteral("22 Ayar (0.916)"));
    QCOMPARE(page->cmb_purity()->count(), 5);
    QCOMPARE(page->spin_labor()->value(), 0.12);
    QCOMPARE(page->spin_stock()->value(), 1);
    // With no weight entered the price is 0 x 1.036 x 2950 = 0, so only this line shows that the
    // fallback rate of 2950.0 is in use.
    QCOMPARE(page->lbl_calc_detail()->text(), QStringLiteral("0.0gr x (0.916+0.12) x 2950.0"));
    QCOMPARE(page->spin_final_price()->text(), QStringLiteral("0.00 TL"));
    // The digits differ from one page to the next, so only the form is checked: the prefix for
    // Bilezik and exactly five digits.
    QVERIFY(QRegularExpression(QStringLiteral("^BLZ-\\d{5}$"))
                .match(page->txt_barcode()->text())
                .hasMatch());
    QVERIFY(page->txt_barcode()->isReadOnly());
    QVERIFY(!page->lbl_barcode_preview()->pixmap().isNull());
    QCOMPARE(page->lbl_barcode_preview()->size(), QSize(220, 100));
    QVERIFY(answers.boxes.isEmpty());
}

void TstStockEntry::estimate_follows_rates() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    page->set_current_rates(has_rate(100.0));
    page->spin_weight()->setValue(5.0);
    // 5 x (0.916 + 0.12) x 100 = 518. The buy price of 99 would give 512.82.
    QCOMPARE(page->spin_final_price()->value(), 518.0);
    QCOMPARE(page->spin_final_price()->text(), QStringLiteral("518.00 TL"));
    QCOMPARE(page->lbl_calc_detail()->text(), QStringLiteral("5.0gr x (0.916+0.12) x 100.0"));
    QCOMPARE(page->current_rates(), has_rate(100.0));
    // A "HAS" sell of 0: back to 2950.0.
    page->set_current_rates(has_rate(0.0));
    QCOMPARE(page->lbl_calc_detail()->text(), QStringLiteral("5.0gr x (0.916+0.12) x 2950.0"));
    // 5 x 1.036 x 2950 = 15281. The weight is not touched again, so this also shows that new rates
    // alone recompute the estimate.
    QCOMPARE(page->spin_final_price()->text(), QStringLiteral("15,281.00 TL"));
    // Far beyond any real piece: the figure itself, never cut to a maximum.
    page->set_current_rates(has_rate(3000.0));
    QVERIFY(choose(page->cmb_purity(), QStringLiteral("Has (0.995)")));
    // Labour is set after the purity, because choosing a purity puts the labour back to its
    // default and would overwrite the 1.0.
    page->spin_labor()->setValue(1.0);
    page->spin_weight()->setValue(10000.0);
    QCOMPARE(page->lbl_calc_detail()->text(), QStringLiteral("10000.0gr x (0.995+1.0) x 3000.0"));
    // 10000 x (0.995 + 1.0) x 3000 = 59,850,000. A spin box silently cuts a value to its maximum,
    // so a range that is too small would show here as a lower price.
    QCOMPARE(page->spin_final_price()->value(), 59850000.0);
    QCOMPARE(page->spin_final_price()->text(), QStringLiteral("59,850,000.00 TL"));
}

// The steps build on each other: each check depends on the category, purity and labour left by the
// one before, so they can't be reordered freely.
void TstStockEntry::labour_rules_in_order() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Hurda Altın")));
    QCOMPARE(page->spin_labor()->value(), 0.0);
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Has Altın")));
    QCOMPARE(page->spin_labor()->value(), 0.0);
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Yüzük")));
    // The move from 0.0 back to 0.12 shows that an ordinary category sets the default itself and
    // doesn't just keep the value it finds.
    QCOMPARE(page->spin_labor()->value(), 0.12);
    // A typed labour lasts until the category or purity changes.
    page->spin_labor()->setValue(0.3);
    page->spin_weight()->setValue(2.0);
    QCOMPARE(page->spin_labor()->value(), 0.3);
    // The category is still Yüzük, so the 0.0 comes from the purity alone. The next choice, 14
    // Ayar, brings 0.12 back.
    QVERIFY(choose(page->cmb_purity(), QStringLiteral("Has (0.995)")));
    QCOMPARE(page->spin_labor()->value(), 0.0);
    QVERIFY(choose(page->cmb_purity(), QStringLiteral("14 Ayar (0.585)")));
    QCOMPARE(page->spin_labor()->value(), 0.12);
    // "Has Altın" with 22 carat keeps what was there.
    page->spin_labor()->setValue(0.045);
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Has Altın")));
    // 0.045 is neither of the two defaults, 0.0 and 0.12, so a rule that wrote one of them would
    // be noticed.
    QCOMPARE(page->spin_labor()->value(), 0.045);
    QCOMPARE(page->lbl_calc_detail()->text(), QStringLiteral("2.0gr x (0.585+0.045) x 2950.0"));
}

void TstStockEntry::category_draws_new_code() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Has Altın")));
    // Copied before the next choice, which replaces the text in the field.
    const QString first = page->txt_barcode()->text();
    QVERIFY2(first.startsWith(QStringLiteral("OTH-")), qPrintable(first));
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Diğer")));
    QVERIFY2(page->txt_barcode()->text().startsWith(QStringLiteral("OTH-")),
             qPrintable(page->txt_barcode()->text()));
    // Both categories share the prefix "OTH-", so only a freshly drawn number can make the two
    // codes differ. Keeping the old code because its prefix still fits would fail here.
    QVERIFY(page->txt_barcode()->text() != first);
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Bileklik")));
    QVERIFY(page->txt_barcode()->text().startsWith(QStringLiteral("BLK-")));
}

void TstStockEntry::save_stores_form() {
    OPEN_BACKEND(fx);
    db_manager.set_shop_id(4);
    InTempDir here;
    Answers answers;
    auto page = open_page(4);
    page->set_current_rates(has_rate(3000.0));
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Kolye")));
    QVERIFY(choose(page->cmb_purity(), QStringLiteral("18 Ayar (0.750)")));
    page->spin_weight()->setValue(7.25);
    // Comes after the category and the purity, since either choice resets the labour and 0.085
    // would be lost.
    page->spin_labor()->setValue(0.085);
    page->spin_stock()->setValue(3);
    // Read after the category is chosen, which draws a code, and before the save, which draws the
    // next one. Only at this point does the field hold the code that gets stored.
    const QString code = page->txt_barcode()->text();
    // The click returns only when the save is finished, message box included, as the box is
    // answered and recorded without anyone at the screen. The checks can therefore follow
    // directly.
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Başarılı"));
    QCOMPARE(
        answers.boxes[0].message,
        QStringLiteral("Ürün Kaydedildi\n%1 barkodlu ürünün etiketi yazdırılsın mı?").arg(code));
    QCOMPARE(answers.boxes[0].icon_type, CustomMessageBox::Kind::Question);
    // The harmless answer first.
    QCOMPARE(answers.boxes[0].buttons, QStringList({"Hayır", "Evet"}));
    // The order of the columns gives the indexes used below: r[0] is shop_id and r[10] is
    // created_at.
    const QList<QVariantList> rows = fx.rows(QStringLiteral(
        "SELECT shop_id, barcode, name, category, weight_gr, base_purity, labor_milyem, "
        "stock_quantity, total_effective_purity, image_path, created_at FROM products"));
    QCOMPARE(rows.size(), 1);
    const QVariantList& r = rows[0];
    QCOMPARE(r[0].toInt(), 4);
    QCOMPARE(r[1].toString(), code);
    QCOMPARE(r[2].toString(), QStringLiteral("Kolye")); // empty name: the category
    QCOMPARE(r[3].toString(), QStringLiteral("Kolye"));
    QCOMPARE(r[4].toDouble(), 7.25);
    QCOMPARE(r[5].toDouble(), 0.75);
    QCOMPARE(r[6].toDouble(), 0.085);
    QCOMPARE(r[7].toInt(), 3);
    // The form leaves total_effective_purity and image_path as NULL, not as 0 or an empty text.
    // Code that reads these columns has to expect that.
    QVERIFY(r[8].isNull());
    QVERIFY(r[9].isNull());
    QVERIFY(!r[10].isNull());
    // A new code drawn; the other fields kept; the list reloaded.
    QVERIFY(page->txt_barcode()->text() != code);
    QVERIFY(page->txt_barcode()->text().startsWith(QStringLiteral("KLY-")));
    QCOMPARE(page->spin_weight()->value(), 7.25);
    QCOMPARE(page->spin_stock()->value(), 3);
    QCOMPARE(column_texts(page->pieces_model(), 0), QStringList{code});
}

void TstStockEntry::two_saves_two_codes() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    const QString long_name = QStringLiteral("Çok Uzun İsimli Burma Bilezik"); // 29 characters
    page->txt_name()->setText(long_name);
    page->spin_weight()->setValue(10.0);
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    // The second click needs no new input: the first save kept the name and weight and drew
    // another code, so the same form is stored as a second piece.
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    const QList<QVariantList> rows = fx.rows(QStringLiteral(
        "SELECT barcode, name, category, weight_gr, base_purity, labor_milyem, stock_quantity "
        "FROM products ORDER BY id"));
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0][0] != rows[1][0]);
    // mid(1) drops the barcode, so the two rows must agree in every other column read here.
    QCOMPARE(rows[0].mid(1), rows[1].mid(1));
    QCOMPARE(rows[0][1].toString(), long_name); // stored whole, cut only on the label
    QCOMPARE(answers.boxes.size(), 2);
}

void TstStockEntry::save_refuses_code_in_use() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    page->spin_weight()->setValue(4.0);
    // The code must be read before the rival row is added, as that row has to take exactly the
    // code the form is about to save.
    const QString code = page->txt_barcode()->text();
    // Another counter stored a piece with the same code meanwhile.
    add_product(fx, code, QStringLiteral("Başka"), QStringLiteral("Bilezik"), 1);
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Hata"));
    QCOMPARE(answers.boxes[0].icon_type, CustomMessageBox::Kind::Warning);
    QVERIFY2(answers.boxes[0].message.contains(code), qPrintable(answers.boxes[0].message));
    // The one row is the rival's: the refused save added nothing.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
    // The refused save must also end its transaction. One left open would carry over into the next
    // save on the same session.
    QVERIFY(!db_manager.get_session().in_transaction());
    // A free code is drawn instead, and the next save stores it.
    const QString fresh = page->txt_barcode()->text();
    QVERIFY(fresh != code);
    // The weight of 4.0 is still in the form, so this save differs from the refused one only in
    // its code.
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode = ?"), {fresh})
                 .toInt(),
             1);
}

void TstStockEntry::preview_reads_back() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    auto page = open_page();
    // In the program's data folder, not in the working directory.
    const QString preview = StockWindow::preview_path();
    QCOMPARE(QFileInfo(preview).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The data folder lies inside the test's temporary folder, so the run doesn't overwrite the
    // preview of an installed program.
    QVERIFY2(preview.startsWith(here.dir.filePath(QStringLiteral("data/"))), qPrintable(preview));
    QVERIFY(!QFile::exists(
        QDir(here.dir.path()).filePath(QString::fromLatin1(StockWindow::PREVIEW_FILE))));
    // The file is decoded, not just checked for existence, so a preview that can't be scanned or
    // that carries another code fails.
    QCOMPARE(stocktest::zbar_decode(preview), QStringList{page->txt_barcode()->text()});
    const QImage shown = page->lbl_barcode_preview()->pixmap().toImage();
    QVERIFY(shown.width() <= 210 && shown.height() <= 90);
    // The image is fitted into 210 x 90, ten less each way than the 220 x 100 label. One side has
    // to reach its limit, otherwise the image was left smaller than it could be.
    QVERIFY(shown.width() == 210 || shown.height() == 90);
    // A new category: a new code on the preview file.
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Zincir")));
    // The path is the same as before, so the new category must have overwritten the file in place.
    QCOMPARE(stocktest::zbar_decode(preview), QStringList{page->txt_barcode()->text()});
}

void TstStockEntry::printed_label_reads_back() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    const QString pdf = here.dir.filePath(QStringLiteral("label.pdf"));
    QStringList titles;
    // Stands in for the print dialog: it sends the output to a PDF and returns true for an
    // accepted dialog. It captures local variables by reference, so it must not be called after
    // this test has ended.
    PrintDialogs::set_answerer([&](QPrinter& printer, const QString& title) {
        titles << title;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    auto page = open_page();
    page->txt_name()->setText(QStringLiteral("Burma Bilezik"));
    page->spin_weight()->setValue(12.5);
    const QString code = page->txt_barcode()->text();
    QTest::mouseClick(page->btn_print(), Qt::LeftButton);
    QCOMPARE(titles, QStringList{QStringLiteral("Barkod Yazdır")});
    // A successful print is silent; a box here would be an error message.
    QVERIFY(answers.boxes.isEmpty());
    // The temporary folder's file, and the printed page, carry the code of the unsaved form.
    QCOMPARE(BarcodeManager::default_output_path(),
             QDir(here.dir.path()).filePath(QStringLiteral("velmora_barcode.png")));
    QCOMPARE(stocktest::zbar_decode(BarcodeManager::default_output_path()), QStringList{code});
    const QString page_png =
        stocktest::pdf_page_png(pdf, here.dir.filePath(QStringLiteral("page")), 150);
    QVERIFY2(!page_png.isEmpty(), "pdftoppm failed");
    QCOMPARE(stocktest::zbar_decode(page_png), QStringList{code});
    // Printing doesn't save the piece: the table is still empty.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
}

void TstStockEntry::cancelled_print_prints_nothing() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    const QString pdf = here.dir.filePath(QStringLiteral("label.pdf"));
    int asked = 0;
    PrintDialogs::set_answerer([&](QPrinter& printer, const QString&) {
        ++asked;
        // The PDF output is set up even though the dialog is then refused. If the page printed
        // regardless of the answer, the file would exist and the check below would fail.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return false;
    });
    auto page = open_page();
    QTest::mouseClick(page->btn_print(), Qt::LeftButton);
    // Shows that the dialog was reached. Without this, a print button that did nothing would pass
    // as well.
    QCOMPARE(asked, 1);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(answers.boxes.isEmpty());
}

void TstStockEntry::unencodable_code_fails_print() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    int asked = 0;
    PrintDialogs::set_answerer([&](QPrinter&, const QString&) {
        ++asked;
        return true;
    });
    auto page = open_page();
    // Taken before the bad code goes in, to compare with what the label shows after the failed
    // refresh.
    const QPixmap before = page->lbl_barcode_preview()->pixmap();
    // The field is read-only for the user, but setText still works, which lets the test enter a
    // code with a letter the barcode can't carry.
    page->txt_barcode()->setText(QStringLiteral("BLZ-Ğ"));
    // Starts after the page is open, so only the output of the two attempts below is counted.
    testsupport::StdoutCapture capture;
    page->update_barcode_preview();
    QTest::mouseClick(page->btn_print(), Qt::LeftButton);
    const QString out = testsupport::program_output(capture);
    // One line comes from the preview refresh and one from the print button. Setting the text by
    // itself attempts no drawing, or there would be three.
    QCOMPARE(out.count(QStringLiteral("Barkod hatası: ")), 2);
    // A failed refresh leaves the last good preview on the label and doesn't clear it.
    QCOMPARE(page->lbl_barcode_preview()->pixmap().toImage(), before.toImage());
    // The image is made before the dialog is shown, so a code that can't be drawn fails without
    // asking for a printer.
    QCOMPARE(asked, 0);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Hata"));
    QCOMPARE(answers.boxes[0].icon_type, CustomMessageBox::Kind::Error);
    QCOMPARE(answers.boxes[0].message,
             QStringLiteral("Barkod yazdırma hatası: Barkod görseli oluşturulamadı."));
}

void TstStockEntry::save_offers_saved_label_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("printed");
    const auto row = [](const char* name, std::optional<QString> answer, bool printed) {
        // The values go in after the backend, in the order the columns were added. Qt Test matches
        // them by position and type, so a new column needs its value at the same place here.
        add_backend_rows(QString::fromUtf8(name), [&](QTestData& r) { r << answer << printed; });
    };
    row("Evet prints", QStringLiteral("Evet"), true);
    row("Hayır prints nothing", QStringLiteral("Hayır"), false);
    // An empty optional stands for a box closed without choosing a button. It must count as a
    // refusal, like "Hayır".
    row("closed box prints nothing", std::nullopt, false);
}

// The label offered after a save is the saved piece's, although the form shows the next code
// by the time the printer is chosen.
void TstStockEntry::save_offers_saved_label() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, printed);
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    // The answer has to be set before the save, because the box appears and is answered during the
    // click.
    answers.answer_boxes(answer);
    PdfPrints prints(here.dir.path());
    auto page = open_page();
    QVERIFY(choose(page->cmb_category(), QStringLiteral("Küpe")));
    page->txt_name()->setText(QStringLiteral("Çok Uzun İsimli Sallantılı Küpe Takımı"));
    page->spin_weight()->setValue(3.4);
    const QString code = page->txt_barcode()->text();
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT barcode FROM products")).toString(), code);
    // The form has already moved on to the next code. A print that read the form at this point
    // would carry the wrong one, and the decoded page below would show it.
    QVERIFY(page->txt_barcode()->text() != code);
    // One box in all three cases: neither a print nor a refusal adds another message.
    QCOMPARE(answers.boxes.size(), 1);
    if (!printed) {
        QVERIFY(prints.titles.isEmpty());
        return;
    }
    QCOMPARE(prints.titles, QStringList{QStringLiteral("Barkod Yazdır")});
    QCOMPARE(prints.decoded(0), QStringList{code});
    QCOMPARE(stocktest::zbar_decode(BarcodeManager::default_output_path()), QStringList{code});
}

// The temporary folder's file is shared by every program of the machine: another one writing
// its own label there while the print dialog is open must not change what is printed.
void TstStockEntry::print_ignores_file_replaced_meanwhile() {
    OPEN_BACKEND(fx);
    InTempDir here;
    Answers answers;
    const QString pdf = here.dir.filePath(QStringLiteral("label.pdf"));
    bool replaced = false;
    PrintDialogs::set_answerer([&](QPrinter& printer, const QString&) {
        // Runs while the dialog counts as open, after the page has made its own label, and
        // overwrites the shared file with a different code. The returned path is empty on failure,
        // so "replaced" records whether the swap really took place.
        replaced = !BarcodeManager::generate_barcode_image(
                        QStringLiteral("YZK-32845"), QStringLiteral("Başka Bir Programın Yüzüğü"),
                        QStringLiteral("0.00gr"))
                        .isEmpty();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    auto page = open_page();
    page->spin_weight()->setValue(8.0);
    const QString code = page->txt_barcode()->text();
    QTest::mouseClick(page->btn_print(), Qt::LeftButton);
    // Without a real swap the checks below would prove nothing about a replaced file.
    QVERIFY(replaced);
    QVERIFY(answers.boxes.isEmpty());
    // The other program's label is still in the shared file after printing, so the page didn't
    // write its own there again to get the right result.
    QCOMPARE(stocktest::zbar_decode(BarcodeManager::default_output_path()),
             QStringList{QStringLiteral("YZK-32845")});
    const QString page_png =
        stocktest::pdf_page_png(pdf, here.dir.filePath(QStringLiteral("page")), 150);
    QVERIFY2(!page_png.isEmpty(), "pdftoppm failed");
    // The paper carries the form's code although the file holds YZK-32845, so the print must use
    // the image made before the dialog and not read the shared file again.
    QCOMPARE(stocktest::zbar_decode(page_png), QStringList{code});
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstStockEntry)
#include "tst_stock_entry.moc"
