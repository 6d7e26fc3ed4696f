/*
 * Works the point-of-sale page as a cashier would, with scans, keypad presses, cell edits and
 * button clicks, then checks the cart, the totals and the stored rows. Each case opens its own
 * PosFixture database and builds a POSWindow on the fixture's session for one shop; where prices
 * matter, the page gets its rates before the first entry. Pieces sold by weight cost quantity x
 * weight x (purity + labour) x rate, with a default rate of 100 in sale mode and 95 in purchase
 * mode. Message boxes are collected in fx.boxes, so a case can check their text or that none
 * appeared.
 */
#include "tst_pos_fixture.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace postest;

namespace {

// One 1 g necklace under the code "SHARED-1", which every shop in these cases uses.
void add_shared_necklace(PosFixture& fx, const QString& name, int shop_id) {
    // Only the name and the shop differ between calls, so the name in a cart row tells which
    // shop's piece was found.
    fx.add_product("SHARED-1", name, "Kolye", 1.0, 0.916, 0.0, 1, shop_id);
}

} // namespace

// A slot ending in _data fills the table for the slot it is named after, and QtTest runs that
// partner once per row. Without its _data slot, a partner's QFETCH has no value to fetch.
class TstPos : public QObject {
    Q_OBJECT
private slots:
    void opens_in_sale_mode_data() { VELMORA_BACKEND_ROWS(); }
    void opens_in_sale_mode();
    void mode_switch_empties_cart_data() { VELMORA_BACKEND_ROWS(); }
    void mode_switch_empties_cart();
    void resize_spacing_data();
    void resize_spacing();

    void scan_prices_piece_data() { VELMORA_BACKEND_ROWS(); }
    void scan_prices_piece();
    void same_barcode_adds_quantity_data();
    void same_barcode_adds_quantity();
    void scan_not_found_data() { VELMORA_BACKEND_ROWS(); }
    void scan_not_found();
    void scan_stays_in_shop_data() { VELMORA_BACKEND_ROWS(); }
    void scan_stays_in_shop();
    void page_of_another_shop_data() { VELMORA_BACKEND_ROWS(); }
    void page_of_another_shop();
    void cell_edits_reprice_data() { VELMORA_BACKEND_ROWS(); }
    void cell_edits_reprice();

    void coin_press_creates_and_prices_data();
    void coin_press_creates_and_prices();
    void coin_without_rate_keeps_typed_total_data() { VELMORA_BACKEND_ROWS(); }
    void coin_without_rate_keeps_typed_total();
    void keypad_zero_is_refused_data();
    void keypad_zero_is_refused();

    void manual_piece_enters_cart_data() { VELMORA_BACKEND_ROWS(); }
    void manual_piece_enters_cart();
    void row_removal_data() { VELMORA_BACKEND_ROWS(); }
    void row_removal();

    void database_failure_shows_message_data();
    void database_failure_shows_message();
    void calc_error_goes_to_stdout_data() { VELMORA_BACKEND_ROWS(); }
    void calc_error_goes_to_stdout();
};

// Neither rates nor products are supplied, so these are the values the page has straight after
// construction.
void TstPos::opens_in_sale_mode() {
    PosFixture fx;
    POS_OPEN(fx);
    POSWindow page(fx.session(), 1);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.transaction_mode(), TransactionMode::Sale);
    QVERIFY(page.sale_mode_button()->isChecked());
    QVERIFY(!page.purchase_mode_button()->isChecked());
    QCOMPARE(page.checkout_button()->text(), QString("SATIŞI TAMAMLA"));
    QCOMPARE(page.checkout_button()->objectName(), QString("ActionBtn"));
    QCOMPARE(page.grand_total_label()->text(), QString("0.00 TL"));
    QCOMPARE(page.qty_display()->text(), QString("ADET: 1"));
    QCOMPARE(page.cart_model()->columnCount(), 9);
    QStringList headers;
    for (int c = 0; c < 9; ++c)
        headers << page.cart_model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             QStringList({"Barkod", "Ürün", "Adt", "Gr", "Ayar", "İşç.", "Kur", "Toplam", "Sil"}));
    QCOMPARE(page.coin_buttons().size(), 11);
    // The caption breaks the line where the product name used in the coin cases has a space.
    QCOMPARE(page.coin_buttons().first()->text(), QString("Yeni\nÇeyrek"));
    QCOMPARE(page.coin_buttons().at(8)->text(), QString("Ata\nLira"));
    QCOMPARE(page.keypad_buttons().size(), 12);
    QCOMPARE(page.barcode_input()->placeholderText(), QString("Barkod Okutunuz..."));
    // hasFocus() needs a shown, active window, which is why the page is shown and waited for
    // above. With focus here, a code can be entered without clicking the field first.
    QVERIFY(page.barcode_input()->hasFocus());
}

void TstPos::mode_switch_empties_cart() {
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("P-1", "Yüzük", "Yüzük", 2.0, 0.585, 0.1, 3);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    // Listens through every mode change, so the zero at the end shows that emptying the cart is
    // not reported as a completed transaction.
    QSignalSpy done(&page, &POSWindow::transaction_completed);

    scan(page, "P-1");
    QCOMPARE(cart_rows(page), 1);
    QTest::mouseClick(page.purchase_mode_button(), Qt::LeftButton);
    QCOMPARE(page.transaction_mode(), TransactionMode::Purchase);
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(page.grand_total_label()->text(), QString("0.00 TL"));
    QCOMPARE(page.checkout_button()->text(), QString("ALIŞI (BOZMAYI) TAMAMLA"));
    QVERIFY(page.checkout_button()->styleSheet().contains("#2196F3"));
    QVERIFY(page.grand_total_label()->styleSheet().contains("#2196F3"));
    QVERIFY(page.purchase_mode_button()->isChecked());
    QVERIFY(!page.sale_mode_button()->isChecked());

    // The button of the mode already active still empties the cart and stays checked.
    scan(page, "P-1");
    QCOMPARE(cart_rows(page), 1);
    // A lone checkable button would switch itself off on a second click, so the check after this
    // one matters as much as the empty cart.
    QTest::mouseClick(page.purchase_mode_button(), Qt::LeftButton);
    QCOMPARE(cart_rows(page), 0);
    QVERIFY(page.purchase_mode_button()->isChecked());

    QTest::mouseClick(page.sale_mode_button(), Qt::LeftButton);
    QCOMPARE(page.checkout_button()->text(), QString("SATIŞI TAMAMLA"));
    QVERIFY(page.checkout_button()->styleSheet().contains("#D4AF37"));
    QCOMPARE(done.count(), 0);
    QCOMPARE(fx.count("sales"), 0);
}

// The limit lies between 599 and 600: a height of 600 already gets the normal spacing and margins.
void TstPos::resize_spacing_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("margin");
    QTest::newRow("599 is compact") << 599 << 2 << 5;
    QTest::newRow("600 is normal") << 600 << 10 << 10;
    QTest::newRow("tall") << 900 << 10 << 10;
}

void TstPos::resize_spacing() {
    QFETCH(int, height);
    QFETCH(int, spacing);
    QFETCH(int, margin);
    PosFixture fx;
    // This table has no backend column, so the case opens SQLite by name.
    QVERIFY(fx.open("sqlite"));
    POSWindow page(fx.session(), 1);
    // The 599 row starts at 700 and the 600 row at 500, so in both the expected spacing can only
    // come from the later resize crossing the limit.
    page.resize(1000, height == 600 ? 500 : 700); // start on the other side of the line
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.resize(1000, height);
    // The window system may apply a resize later, so the height is awaited before the layout is
    // read.
    QTRY_COMPARE_WITH_TIMEOUT(page.height(), height, testsupport::WAIT_MS);
    QCOMPARE(page.layout()->spacing(), spacing);
    QCOMPARE(page.layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
}

void TstPos::scan_prices_piece() {
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("BIL-10001", "Burma Bilezik", "Bilezik", 5.0, 0.916, 0.120, 4);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());

    // The spaces around the code are trimmed before the lookup, and the cart shows the bare code.
    scan(page, "  BIL-10001 ");
    QCOMPARE(cart_rows(page), 1);
    // 5.00 x (0.916 + 0.120) x 100.00 = 518.00. Weight, rate and total show two decimals, purity
    // and labour three.
    const QStringList expected = {"BIL-10001", "Burma Bilezik", "1",      "5.00",
                                  "0.916",     "0.120",         "100.00", "518.00"};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(cell(page, 0, c), expected[c]);
    QCOMPARE(page.grand_total_label()->text(), QString("518.00 TL"));
    QVERIFY(page.barcode_input()->text().isEmpty());
    // The "Sil" cell holds the painted "X" button, at most 30 pixels wide, and is not typed into.
    QCOMPARE(CartDeleteDelegate::button_text(), QString("X"));
    const QModelIndex del = page.cart_model()->index(0, POSWindow::COL_DELETE);
    QVERIFY(qobject_cast<CartDeleteDelegate*>(page.cart_table()->itemDelegateForIndex(del)));
    QVERIFY(CartDeleteDelegate::button_rect(page.cart_table()->visualRect(del)).width() <= 30);
    QVERIFY(!(del.flags() & Qt::ItemIsEditable));
}

// One piece costs 10 x (0.916 + 0.120) x 100 = 1,036.00. The first scan adds 1 and the second adds
// the keypad value: 1 + 5 = 6 pieces make 6,216.00, and 1 + 50 = 51 make 52,836.00.
void TstPos::same_barcode_adds_quantity_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("keys_before_second");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("total");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: twice", b) << b << QStringList() << "2"
                                      << "2,072.00 TL";
        QTest::addRow("%s: 5 before second", b) << b << QStringList{"5"} << "6"
                                                << "6,216.00 TL";
        QTest::addRow("%s: 5 0 before second", b) << b << QStringList{"5", "0"} << "51"
                                                  << "52,836.00 TL";
    }
}

void TstPos::same_barcode_adds_quantity() {
    QFETCH(QStringList, keys_before_second);
    QFETCH(QString, qty);
    QFETCH(QString, total);
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("KOL-1", "Kolye", "Kolye", 10.0, 0.916, 0.120, 1);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());

    scan(page, "KOL-1");
    // The first scan has used up the keypad value and set it back to 1, so the keys pressed next
    // start a new number: "5" gives 5, not 15.
    QCOMPARE(page.current_qty(), 1);
    press_keys(page, keys_before_second);
    scan(page, "KOL-1");
    // The same code joins the existing row, so the cart never shows two rows for it here.
    QCOMPARE(cart_rows(page), 1);
    QCOMPARE(cell(page, 0, POSWindow::COL_QTY), qty);
    QCOMPARE(page.grand_total_label()->text(), total);
    QCOMPARE(page.qty_display()->text(), QString("ADET: 1"));
}

void TstPos::scan_not_found() {
    PosFixture fx;
    POS_OPEN(fx);
    POSWindow page(fx.session(), 1);
    press_keys(page, {"3"});
    // The message quotes the code without the spaces typed around it.
    scan(page, " YOK-1 ");
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Bulunamadı"));
    QCOMPARE(fx.boxes[0].message, QString("YOK-1 barkodlu ürün bulunamadı!"));
    QCOMPARE(fx.boxes[0].icon_type, CustomMessageBox::Kind::Warning);
    // Emptied, so the next scan never joins this code.
    QCOMPARE(page.barcode_input()->text(), QString());
    // A scan that finds nothing does not use up the quantity, so the cashier need not key in the 3
    // again.
    QCOMPARE(page.current_qty(), 3);
    QCOMPARE(cart_rows(page), 0);
}

void TstPos::scan_stays_in_shop() {
    PosFixture fx;
    POS_OPEN(fx, 7);
    // The other shop's piece is stored first under the same code, so a lookup by barcode alone
    // could return the wrong one.
    add_shared_necklace(fx, "Başka Dükkan", 3);
    add_shared_necklace(fx, "Bizim Kolye", 7);
    POSWindow page(fx.session(), 7);
    page.update_rates(shop_rates());
    scan(page, "SHARED-1");
    QCOMPARE(cell(page, 0, POSWindow::COL_NAME), QString("Bizim Kolye"));
}

// Shop 7 is active; the page is made for shop 1. It finds neither shop's pieces and stores no
// coin product, under either shop.
void TstPos::page_of_another_shop() {
    PosFixture fx;
    POS_OPEN(fx, 7);
    add_shared_necklace(fx, "Bizim Kolye", 7);
    add_shared_necklace(fx, "Bir Kolye", 1);
    POSWindow page(fx.session(), 1);
    // The session carries the page's shop, not the shop the fixture was opened with. The rest of
    // the case depends on that mismatch.
    QCOMPARE(fx.session().shop_id(), 1);
    page.update_rates(shop_rates());
    scan(page, "SHARED-1");
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Bulunamadı"));

    press(page, coin_button(page, "Yeni Çeyrek"));
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(fx.boxes.size(), 2);
    // A coin press would have to create a product, so it is refused with a message about the shop,
    // unlike the scan, which simply finds nothing.
    QVERIFY2(fx.boxes[1].message.contains(QString("dükkân")), qPrintable(fx.boxes[1].message));
    QCOMPARE(fx.count("products"), 2);
    // The refused press must not leave a transaction open on the session the page goes on using.
    QVERIFY(!fx.session().in_transaction());
}

void TstPos::cell_edits_reprice() {
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("P-1", "Künye", "Diğer", 5.0, 0.916, 0.120, 9);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    page.resize(1366, 768);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    scan(page, "P-1");
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("518.00"));

    QVERIFY(type_into(page, 0, POSWindow::COL_WEIGHT, "15,0")); // a decimal comma: 15 grams
    // 15 x 1.036 x 100 = 1554.00; a comma dropped as a grouping mark would have meant 150 grams.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("1554.00"));
    QCOMPARE(page.grand_total_label()->text(), QString("1,554.00 TL"));

    // New rates leave the row alone; the piece keeps the rate of its own "Kur" cell.
    page.update_rates(shop_rates(95, 200));
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("1554.00"));
    QVERIFY(type_into(page, 0, POSWindow::COL_QTY, "2"));
    // 2 x 15 x 1.036 x 100 = 3108.00. The live sale rate is now 200, which would give 6216.00, so
    // the row is priced from its own cell.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("3108.00"));

    // An edited "Kur" counts at the next recalculation only.
    QVERIFY(edit(page, 0, POSWindow::COL_RATE, "50"));
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("3108.00"));
    QVERIFY(edit(page, 0, POSWindow::COL_LABOR, "0.084"));
    // The labour edit triggers the recalculation, which now picks up the rate of 50: 2 x 15 x
    // (0.916 + 0.084) x 50 = 1500.00.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("1500.00"));

    // A typed total stands until the row is recalculated.
    QVERIFY(edit(page, 0, POSWindow::COL_TOTAL, "1,400.00"));
    QCOMPARE(page.grand_total_label()->text(), QString("1,400.00 TL"));
    QVERIFY(edit(page, 0, POSWindow::COL_PURITY, "abc")); // unparsable counts as 0
    // 2 x 15 x (0 + 0.084) x 50 = 126.00. The recalculation also replaces the typed 1,400.00.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("126.00"));
}

// Coins are priced by the piece: 300 in a sale and 290 in a purchase. The first total is for 3
// coins, the second for 4 after one more press.
void TstPos::coin_press_creates_and_prices_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("first_total");
    QTest::addColumn<QString>("second_total");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: sale", b) << b << "SALE"
                                     << "900.00"
                                     << "1200.00";
        QTest::addRow("%s: purchase", b) << b << "PURCHASE"
                                         << "870.00"
                                         << "1160.00";
    }
}

void TstPos::coin_press_creates_and_prices() {
    QFETCH(QString, mode);
    QFETCH(QString, first_total);
    QFETCH(QString, second_total);
    PosFixture fx;
    POS_OPEN(fx, 7);
    // The fixed code taken in another shop does not count.
    fx.add_product("CY-1", "Başka", "Kolye", 1.0, 0.916, 0.0, 1, 3);
    POSWindow page(fx.session(), 7);
    page.update_rates(shop_rates());
    // The mode is set before any entry because switching it empties the cart.
    set_counter_mode(page, *transaction_mode_from_text(mode));

    press_keys(page, {"3"});
    press(page, coin_button(page, "Yeni Çeyrek"));
    QCOMPARE(fx.boxes.size(), 0);
    QCOMPARE(cart_rows(page), 1);
    QCOMPARE(cell(page, 0, POSWindow::COL_BARCODE), QString("CY-1"));
    QCOMPARE(cell(page, 0, POSWindow::COL_QTY), QString("3"));
    // The cart shows a dash for a coin's weight, although the product row checked below stores 1.0
    // gram.
    QCOMPARE(cell(page, 0, POSWindow::COL_WEIGHT), QString("-"));
    QCOMPARE(cell(page, 0, POSWindow::COL_LABOR), QString("0.000"));
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), first_total);
    // A successful press uses up the keypad value, so the next press adds a single coin.
    QCOMPARE(page.current_qty(), 1);

    QSqlQuery q = fx.raw("SELECT barcode, category, weight_gr, base_purity, stock_quantity, "
                         "shop_id FROM products WHERE name = ?",
                         {QString("Yeni Çeyrek")});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("CY-1"));
    QCOMPARE(q.value(1).toString(), QString("Sarrafiye"));
    QCOMPARE(q.value(2).toDouble(), 1.0);
    QCOMPARE(q.value(3).toDouble(), 0.916);
    // The new product is stored with a stock of 0, even though three of it are in the cart.
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 7);
    // No second row by that name exists, so the press created exactly one product.
    QVERIFY(!q.next());
    q.finish();

    // The second press finds the product and adds to the same row at the live rate.
    press(page, coin_button(page, "Yeni Çeyrek"));
    QCOMPARE(fx.raw_value("SELECT COUNT(*) FROM products WHERE name = ?", {QString("Yeni Çeyrek")})
                 .toInt(),
             1);
    QCOMPARE(cart_rows(page), 1);
    QCOMPARE(cell(page, 0, POSWindow::COL_QTY), QString("4"));
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), second_total);
}

void TstPos::coin_without_rate_keeps_typed_total() {
    PosFixture fx;
    POS_OPEN(fx);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());

    press(page, coin_button(page, "Ata Lira"));
    QCOMPARE(cell(page, 0, POSWindow::COL_BARCODE), QString("ATA-1"));
    // There is no rate for this coin, so its row starts at zero and waits for a typed total.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("0.00"));
    QVERIFY(edit(page, 0, POSWindow::COL_TOTAL, "2,950.50"));
    QCOMPARE(page.grand_total_label()->text(), QString("2,950.50 TL"));
    QVERIFY(edit(page, 0, POSWindow::COL_QTY, "3"));
    // The typed figure is the total of the whole row, not a unit price: changing the quantity from
    // 1 to 3 does not multiply it.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("2,950.50"));

    // A coin with a live rate loses its typed total when its quantity changes.
    press(page, coin_button(page, "Yeni Çeyrek"));
    QVERIFY(edit(page, 1, POSWindow::COL_TOTAL, "1.00"));
    QVERIFY(edit(page, 1, POSWindow::COL_QTY, "2"));
    // 2 x 300 = 600.00 replaces the typed 1.00, and with the untouched 2,950.50 the cart comes to
    // 3,550.50.
    QCOMPARE(cell(page, 1, POSWindow::COL_TOTAL), QString("600.00"));
    QCOMPARE(page.grand_total_label()->text(), QString("3,550.50 TL"));

    // The typed total is what the checkout stores: total / quantity per unit.
    press(page, page.checkout_button());
    QCOMPARE(fx.raw_value("SELECT total_amount_tl FROM sales").toDouble(), 3550.5);
    QSqlQuery q = fx.raw("SELECT i.snapshot_price_per_unit, i.quantity FROM sale_items i "
                         "JOIN products p ON p.id = i.product_id WHERE p.name = ?",
                         {QString("Ata Lira")});
    QVERIFY(q.next());
    // 2,950.50 / 3 = 983.50 for each coin.
    QCOMPARE(q.value(0).toDouble(), 983.5);
    QCOMPARE(q.value(1).toInt(), 3);
}

void TstPos::keypad_zero_is_refused_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("by_coin");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: coin button", b) << b << true;
        QTest::addRow("%s: scan", b) << b << false;
    }
}

// Both ways of adding a piece must refuse a quantity of 0 and work again once the keypad is
// cleared.
void TstPos::keypad_zero_is_refused() {
    QFETCH(bool, by_coin);
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("P-1", "Kolye", "Kolye", 1.0, 0.916, 0.0, 3);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    // Counted before the press because a coin button can create a product; the count afterwards
    // must be the same.
    const int products_before = fx.count("products");
    press_keys(page, {"0"});
    QCOMPARE(page.qty_display()->text(), QString("ADET: 0"));
    if (by_coin)
        press(page, coin_button(page, "Yeni Çeyrek"));
    else
        scan(page, "P-1");
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QString("Uyarı"));
    QVERIFY2(fx.boxes[0].message.contains("en az 1"), qPrintable(fx.boxes[0].message));
    // Nothing was made for it, and the keypad keeps its value as after any refused entry.
    QCOMPARE(fx.count("products"), products_before);
    QCOMPARE(page.qty_display()->text(), QString("ADET: 0"));
    // The field is emptied as after every scan, so the next scan never joins this one.
    if (!by_coin) QCOMPARE(page.barcode_input()->text(), QString());

    // C puts the quantity back to 1, and the same entry is then accepted.
    press_keys(page, {"C"});
    if (by_coin)
        press(page, coin_button(page, "Yeni Çeyrek"));
    else
        scan(page, "P-1");
    QCOMPARE(cell(page, 0, POSWindow::COL_QTY), QString("1"));
}

void TstPos::manual_piece_enters_cart() {
    PosFixture fx;
    POS_OPEN(fx);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    QString seen_mode;
    RatesRecord seen_rates;
    // The runner captures this by reference, so changing it later changes what the next click on
    // the manual button receives.
    std::optional<ManualProductRecord> answer = manual_record(1234.56);
    page.set_manual_product_runner([&](QWidget*, const RatesRecord& r, TransactionMode m) {
        seen_rates = r;
        seen_mode = transaction_mode_text(m);
        return answer;
    });
    set_counter_mode(page, TransactionMode::Purchase);
    press_keys(page, {"4"});

    QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    QCOMPARE(seen_mode, QString("PURCHASE"));
    // The runner is handed the page's current rates and mode, which is what the dialog needs to
    // price the piece.
    QCOMPARE(seen_rates, shop_rates());
    QCOMPARE(cart_rows(page), 1);
    const QString code = cell(page, 0, POSWindow::COL_BARCODE);
    // The pattern allows MAN-10000 to MAN-99999, five digits with no leading zero.
    QVERIFY2(QRegularExpression("^MAN-[1-9][0-9]{4}$").match(code).hasMatch(), qPrintable(code));
    QCOMPARE(cell(page, 0, POSWindow::COL_QTY), QString("1"));
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("1234.56"));
    QCOMPARE(page.current_qty(), 4); // the keypad is neither used nor reset

    QSqlQuery q = fx.raw("SELECT name, category, weight_gr, base_purity, labor_milyem, "
                         "stock_quantity FROM products WHERE barcode = ?",
                         {code});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Burma Bilezik"));
    QCOMPARE(q.value(1).toString(), QString("Bilezik"));
    QCOMPARE(q.value(2).toDouble(), 10.5);
    QCOMPARE(q.value(3).toDouble(), 0.916);
    QCOMPARE(q.value(4).toDouble(), 0.12);
    QCOMPARE(q.value(5).toInt(), 0);
    q.finish(); // an open SQLite read would keep its snapshot

    // A second piece gets its own code and row; a cancelled dialog adds nothing.
    QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    QCOMPARE(cart_rows(page), 2);
    // An empty answer stands for a cancelled dialog.
    answer.reset();
    QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    QCOMPARE(cart_rows(page), 2);
    QCOMPARE(fx.count("products"), 2);
    // Two pieces at the dialog's price of 1,234.56 each.
    QCOMPARE(page.grand_total_label()->text(), QString("2,469.12 TL"));

    // Editing the quantity drops the dialog price for the gram formula of the row.
    QVERIFY(edit(page, 0, POSWindow::COL_QTY, "2"));
    // 2 x 10.5 x (0.916 + 0.12) x 95 = 2066.82, at the purchase rate.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("2066.82"));
}

void TstPos::row_removal() {
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("A", "Bir", "Kolye", 1.0, 1.0, 0.0, 1);
    fx.add_product("B", "İki", "Kolye", 2.0, 1.0, 0.0, 1);
    fx.add_product("C", "Üç", "Kolye", 3.0, 1.0, 0.0, 1);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (const char* c : {"A", "B", "C"})
        scan(page, c);
    // At purity 1.0 and without labour the pieces cost 100, 200 and 300.
    QCOMPARE(page.grand_total_label()->text(), QString("600.00 TL"));

    // The middle row goes, so C moves up from row 2 to row 1 and 200 leaves the total.
    click_delete(page, 1);
    QCOMPARE(cart_rows(page), 2);
    QCOMPARE(cell(page, 0, POSWindow::COL_BARCODE), QString("A"));
    QCOMPARE(cell(page, 1, POSWindow::COL_BARCODE), QString("C"));
    QCOMPARE(page.grand_total_label()->text(), QString("400.00 TL"));
    page.remove_cart_item(7); // not a row: nothing happens
    QCOMPARE(cart_rows(page), 2);
    press(page, page.clear_button());
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(page.grand_total_label()->text(), QString("0.00 TL"));
    // Neither removing a row nor clearing the cart asks for confirmation.
    QCOMPARE(fx.boxes.size(), 0);
}

// The prefix is the fixed start of the message; where it is empty, the check only asks for some
// text. The checkout rows are not held to the two-line form with "Detay".
void TstPos::database_failure_shows_message_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("explained"); // a Turkish sentence, the driver's text on "Detay"
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: coin", b) << b << "coin"
                                     << "Hata"
                                     << "İşlem sırasında bir hata oluştu. " << true;
        QTest::addRow("%s: manual piece", b) << b << "manual"
                                             << "Veritabanı Hatası"
                                             << "Ürün eklenirken hata: " << true;
        QTest::addRow("%s: scan", b) << b << "scan"
                                     << "Hata"
                                     << "" << true;
        QTest::addRow("%s: checkout", b) << b << "checkout"
                                         << "Hata"
                                         << "" << false;
    }
}

void TstPos::database_failure_shows_message() {
    QFETCH(QString, operation);
    QFETCH(QString, title);
    QFETCH(QString, prefix);
    QFETCH(bool, explained);
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("P-1", "Kolye", "Kolye", 1.0, 0.916, 0.0, 5);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    page.set_manual_product_runner(
        [](QWidget*, const RatesRecord&, TransactionMode) { return manual_record(99.0); });
    // The cart and keypad are filled while the table still has its name, since the scan has to
    // read it. The checkout row also needs this piece in the cart.
    scan(page, "P-1");
    press_keys(page, {"3"});
    // A failure that is not a lost connection: the table is not where the program expects it.
    fx.raw("ALTER TABLE products RENAME TO products_moved");

    if (operation == "coin")
        press(page, coin_button(page, "Yeni Çeyrek"));
    else if (operation == "manual")
        QTest::mouseClick(page.manual_button(), Qt::LeftButton);
    else if (operation == "scan")
        scan(page, "P-1");
    else
        press(page, page.checkout_button());

    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, title);
    QCOMPARE(fx.boxes[0].icon_type, CustomMessageBox::Kind::Error);
    QVERIFY2(fx.boxes[0].message.startsWith(prefix) && fx.boxes[0].message.size() > prefix.size(),
             qPrintable(fx.boxes[0].message));
    if (explained) {
        const QStringList lines = fx.boxes[0].message.split('\n');
        // Exactly two lines: a sentence telling the cashier what to do, then the driver's text,
        // which names the table.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith("deneyin.") || lines[0].endsWith("haber verin."),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("Detay: ") && lines[1].contains("products"),
                 qPrintable(lines[1]));
    }
    // The piece scanned before the failure is still there, and the failed operation added none.
    QCOMPARE(cart_rows(page), 1);
    QCOMPARE(page.current_qty(), 3); // a failed press keeps the keypad
    QVERIFY(!fx.session().in_transaction());
    // The name is put back before the count of products below, which reads that table.
    fx.raw("ALTER TABLE products_moved RENAME TO products");
    QCOMPARE(fx.count("sales"), 0);
    // Only the seeded piece is stored, so neither the coin nor the manual piece left a row behind.
    QCOMPARE(fx.count("products"), 1);
}

void TstPos::calc_error_goes_to_stdout() {
    PosFixture fx;
    POS_OPEN(fx);
    fx.add_product("P-1", "Kolye", "Kolye", 1.0, 1.0, 0.0, 5);
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());
    scan(page, "P-1");
    // A row that lost its product reference cannot be priced; it keeps its cells.
    page.cart_model()->setData(page.cart_model()->index(0, POSWindow::COL_NAME), QVariant(),
                               CartModel::ProductRole);
    // The capture starts after the scan and before the edit, so the text it holds comes from the
    // failed recalculation.
    testsupport::StdoutCapture out;
    QVERIFY(edit(page, 0, POSWindow::COL_QTY, "4"));
    QVERIFY2(out.text().contains("Calc Error: "), qPrintable(out.text()));
    // The quantity was changed to 4, which would have cost 400.00; the failed calculation leaves
    // the earlier total, and no box interrupts the cashier.
    QCOMPARE(cell(page, 0, POSWindow::COL_TOTAL), QString("100.00"));
    QCOMPARE(page.grand_total_label()->text(), QString("100.00 TL"));
    QCOMPARE(fx.boxes.size(), 0);
}

QTEST_MAIN(TstPos)
#include "tst_pos.moc"
