// The stock list on SQLite and MariaDB: search, coin counts and their correction, deleting a
// piece, loading and its failure.
#include "database/code_draw.h"
#include "database/queries.h"
#include "database/stock_queries.h"
#include "tst_stock_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace stocktest;

// Qt Test runs a slot once for each row its _data slot adds. Where nothing but the database
// differs, VELMORA_BACKEND_ROWS() adds the rows; tests with further columns declare "backend"
// first themselves and add their rows through add_backend_rows(). Each test then opens its
// database with OPEN_BACKEND before it stores or reads anything. A new test needs both slots, or
// it has no "backend" value to fetch.
class TstStock : public QObject {
    Q_OBJECT
private slots:
    void search_filters_pieces_data();
    void search_filters_pieces();
    void list_keeps_to_its_shop_data();
    void list_keeps_to_its_shop();
    void piece_cells_data() { VELMORA_BACKEND_ROWS(); }
    void piece_cells();
    void row_button_hover_data() { VELMORA_BACKEND_ROWS(); }
    void row_button_hover();
    void catalogue_rows_without_coins_data() { VELMORA_BACKEND_ROWS(); }
    void catalogue_rows_without_coins();
    void other_coin_after_catalogue_data() { VELMORA_BACKEND_ROWS(); }
    void other_coin_after_catalogue();
    void correction_goes_to_first_product_data() { VELMORA_BACKEND_ROWS(); }
    void correction_goes_to_first_product();
    void correction_creates_missing_coin_data() { VELMORA_BACKEND_ROWS(); }
    void correction_creates_missing_coin();
    void correction_against_stored_total_data() { VELMORA_BACKEND_ROWS(); }
    void correction_against_stored_total();
    void correction_cancelled_data() { VELMORA_BACKEND_ROWS(); }
    void correction_cancelled();
    void delete_answers_data();
    void delete_answers();
    void delete_sold_piece_refused_data() { VELMORA_BACKEND_ROWS(); }
    void delete_sold_piece_refused();
    void delete_first_of_same_barcode_data() { VELMORA_BACKEND_ROWS(); }
    void delete_first_of_same_barcode();
    void tab_and_refresh_reload_data() { VELMORA_BACKEND_ROWS(); }
    void tab_and_refresh_reload();
    void load_failure_goes_to_console_data() { VELMORA_BACKEND_ROWS(); }
    void load_failure_goes_to_console();
    void drawn_code_avoids_codes_in_use_data() { VELMORA_BACKEND_ROWS(); }
    void drawn_code_avoids_codes_in_use();
    void keyboard_alone_data() { VELMORA_BACKEND_ROWS(); }
    void keyboard_alone();
};

// Values are streamed into the columns in the order declared here, so a new column must be added
// at the same place in the row lambda.
void TstStock::search_filters_pieces_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("barcodes");
    const QStringList all = {"BLZ-48213", "YZK-10001", "KLY-20002"};
    // Streams only two of the three values: "backend" is the first column and is already filled in
    // when add_backend_rows() calls the lambda. Names go through fromUtf8() because some hold
    // Turkish letters.
    const auto row = [](const char* name, const QString& typed, const QStringList& barcodes) {
        add_backend_rows(QString::fromUtf8(name), [&](QTestData& r) { r << typed << barcodes; });
    };
    row("empty", QString(), all);
    row("barcode prefix lower case", "blz", {"BLZ-48213"});
    row("name part", "bilezik", {"BLZ-48213"});
    row("upper case name", "TEKTAŞ", {"YZK-10001"});
    row("dotted capital", "İnci", {"KLY-20002"});
    // The text may stand anywhere in the code: "00" is inside 10001 and 20002, but not inside
    // 48213.
    row("digits in codes", "00", {"YZK-10001", "KLY-20002"});
    // The coins have a table of their own which is not searched, so a coin's name empties the
    // pieces instead of finding it.
    row("coin name finds no coin", "çeyrek", {});
    row("nothing", "zzz", {});
    row("dotted capitals find plain letters", "BİLEZİK", {"BLZ-48213"});
    row("without accents", "yuzuk", {"YZK-10001"});
    row("dotless I for dotted İ", "INCI", {"KLY-20002"});
    row("plain s for ş", "tektas", {"YZK-10001"});
}

void TstStock::search_filters_pieces() {
    QFETCH(QString, typed);
    QFETCH(QStringList, barcodes);
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    // The number selects the sub-tab: 0 for the pieces, 1 for the coins.
    show_list(*page, 0);
    // Kept to show later that typing leaves the coin counts alone.
    const QStringList coins_before = column_texts(page->sarrafiye_model(), 1);
    QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE),
             QStringList({"BLZ-48213", "YZK-10001", "KLY-20002"}));
    // Typed key by key: every change of the text filters the pieces of the last load.
    type_text(page->txt_search_std(), typed);
    // Makes sure that letters such as İ and Ş arrived as typed; otherwise a wrong result could
    // come from the key events and not from the filter.
    QCOMPARE(page->txt_search_std()->text(), typed);
    QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE), barcodes);
    QCOMPARE(column_texts(page->sarrafiye_model(), 1), coins_before);
    // Row 0 is "Yeni Çeyrek", of which fill_shop() stocks 8.
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 8);
    QVERIFY(answers.boxes.isEmpty());
}

void TstStock::list_keeps_to_its_shop_data() {
    QTest::addColumn<QString>("backend");
    // The shop the page is opened for and the shop active in db_manager are separate values. The
    // rows cover both when they agree and both ways in which they differ.
    QTest::addColumn<int>("page_shop");
    QTest::addColumn<int>("active_shop");
    QTest::addColumn<QStringList>("barcodes");
    QTest::addColumn<int>("ceyrek");
    const auto row = [](const char* name, int page_shop, int active_shop,
                        const QStringList& barcodes, int ceyrek) {
        add_backend_rows(QString::fromUtf8(name), [&](QTestData& r) {
            r << page_shop << active_shop << barcodes << ceyrek;
        });
    };
    // The last value is the count of "Yeni Çeyrek": 8 in shop 1, none in shop 2. A leak between
    // the shops would show in the pieces or in this number.
    row("shop 1", 1, 1, {"BLZ-48213", "YZK-10001", "KLY-20002"}, 8);
    row("shop 2", 2, 2, {"BLZ-99999"}, 0);
    // A page whose shop is not the active one shows neither shop's stock.
    row("page of shop 1 under active shop 2", 1, 2, {}, 0);
    row("page of shop 2 under active shop 1", 2, 1, {}, 0);
}

void TstStock::list_keeps_to_its_shop() {
    QFETCH(int, page_shop);
    QFETCH(int, active_shop);
    QFETCH(QStringList, barcodes);
    QFETCH(int, ceyrek);
    OPEN_BACKEND(fx);
    fill_shop(fx);
    // Set after fill_shop() and before the list is loaded, since the load reads under the active
    // shop.
    db_manager.set_shop_id(active_shop);
    Answers answers;
    auto page = open_page(page_shop);
    QCOMPARE(page->current_shop_id(), page_shop);
    show_list(*page, 0);
    QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE), barcodes);
    // Row 0 exists even when the shop has no stock, because the catalogue coins are always listed;
    // no check of the row count is needed first.
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, ceyrek);
    QVERIFY(answers.boxes.isEmpty());
}

void TstStock::piece_cells() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    show_list(*page, 0);
    // Goes through the model set on the view, so the cells are tested as the user gets them.
    const QAbstractItemModel* m = page->table_stock()->model();
    QCOMPARE(m->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < 7; ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Barkod", "Ürün", "Kat.", "Gr", "Ayar", "Stok", "İşlem"}));
    QStringList first;
    // Stops before the seventh column: the action cell keeps its text in STOCK_BUTTON_TEXT_ROLE,
    // which is checked separately below.
    for (int c = 0; c < 6; ++c)
        first << m->index(0, c).data().toString();
    // Weights are shown with two decimals, so 12.5 reads "12.50", while the purity has three.
    QCOMPARE(first,
             QStringList({"BLZ-48213", "22 Ayar Burma Bilezik", "Bilezik", "12.50", "0.916", "2"}));
    QCOMPARE(m->index(0, StockPiecesModel::COL_ACTION).data(STOCK_BUTTON_TEXT_ROLE).toString(),
             QStringLiteral("Sil"));
    // Stock colours: green above 0, red at 0 and below.
    const auto colour = [&](int row) {
        return m->index(row, StockPiecesModel::COL_STOCK).data(Qt::ForegroundRole).value<QColor>();
    };
    QCOMPARE(colour(0), QColor("green"));
    QCOMPARE(colour(1), QColor("red"));
    QCOMPARE(colour(2), QColor("red"));
    QVERIFY(m->index(0, StockPiecesModel::COL_STOCK).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignVCenter);
    // The expected value is wrapped in Qt::Alignment because AlignCenter alone is a plain enum
    // value and QCOMPARE wants both sides of one type.
    QCOMPARE(m->index(0, StockPiecesModel::COL_WEIGHT)
                 .data(Qt::TextAlignmentRole)
                 .value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    // A double click must not open an editor: stock changes go through the page's own actions.
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(page->table_stock()->rowHeight(0), 45);
    // No focus by a click (the search field keeps the keyboard), by Tab only.
    QCOMPARE(page->table_stock()->focusPolicy(), Qt::TabFocus);
    QVERIFY(page->table_stock()->alternatingRowColors());
    QVERIFY(!page->table_stock()->verticalHeader()->isVisible());
}

void TstStock::row_button_hover() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    // The test grabs pixels and aims the mouse at cell positions, so the window has to be on
    // screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    show_list(*page, 0);
    QTableView* view = page->table_stock();
    StockButtonDelegate* delegate = page->pieces_delegate();
    // Asks the delegate for the button's place inside the cell, so the test follows a change of
    // the button's size or margins.
    const auto button = [&](int row) {
        return delegate->button_rect(
            view->visualRect(view->model()->index(row, StockPiecesModel::COL_ACTION)));
    };
    // The button's face, left of its text.
    const auto face = [&](int row) {
        const QImage shot = view->viewport()->grab().toImage();
        const QRect r = button(row);
        return shot.pixelColor(r.left() + 4, r.center().y());
    };
    // -1 means that no button is under the mouse.
    QCOMPARE(delegate->hovered_row(), -1);
    QCOMPARE(face(0), QColor("#ffebee"));
    QTest::mouseMove(view->viewport(), button(0).center());
    QCOMPARE(delegate->hovered_row(), 0);
    QCOMPARE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(face(0), QColor("#ffcdd2"));
    // The neighbouring button keeps the plain colour, so the hover is tracked per row and does not
    // tint the whole column.
    QCOMPARE(face(1), QColor("#ffebee"));
    // Off the button, in the same row: no hover, the plain cursor.
    const QRect name_cell = view->visualRect(view->model()->index(0, StockPiecesModel::COL_NAME));
    // Moving to the name cell keeps the row but leaves the button. A delegate that compared rows
    // alone would still report row 0 here.
    QTest::mouseMove(view->viewport(), name_cell.center());
    QCOMPARE(delegate->hovered_row(), -1);
    QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(face(0), QColor("#ffebee"));
    QVERIFY(answers.boxes.isEmpty());
}

void TstStock::catalogue_rows_without_coins() {
    OPEN_BACKEND(fx);
    // One piece and no coin at all: the coin rows checked below therefore come from the catalogue
    // and not from stored products.
    add_product(fx, QStringLiteral("BLZ-1"), QStringLiteral("Bilezik"), QStringLiteral("Bilezik"),
                1);
    Answers answers;
    auto page = open_page();
    page->load_stock_data();
    const SarrafiyeStockModel* m = page->sarrafiye_model();
    // The order is fixed, and other tests rely on it: row 0 is "Yeni Çeyrek", row 1 "Eski Çeyrek"
    // and row 8 "Ata Lira".
    QCOMPARE(column_texts(m, 0),
             QStringList({"Yeni Çeyrek", "Eski Çeyrek", "Yeni Yarım", "Eski Yarım", "Yeni Tam",
                          "Eski Tam", "Yeni Gremse", "Eski Gremse", "Ata Lira", "Reşat Lira",
                          "Hamit Lira"}));
    for (int r = 0; r < m->rowCount(); ++r) {
        QCOMPARE(m->index(r, 1).data().toString(), QStringLiteral("0"));
        QCOMPARE(m->index(r, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#D32F2F"));
        QCOMPARE(m->index(r, 2).data(STOCK_BUTTON_TEXT_ROLE).toString(), QStringLiteral("Düzelt"));
    }
    QCOMPARE(page->table_sarrafiye()->rowHeight(0), 50);
}

void TstStock::other_coin_after_catalogue() {
    OPEN_BACKEND(fx);
    // Two products share the name "Beşli Altın", with 2 and 1 in stock, to be shown as one row of
    // 3. "Ziynet Altın" has none, yet keeps its row since the product exists.
    add_coin(fx, QStringLiteral("SAR-5000"), QStringLiteral("Beşli Altın"), 2);
    add_coin(fx, QStringLiteral("ATA-1"), QStringLiteral("Ata Lira"), 4);
    add_coin(fx, QStringLiteral("SAR-5001"), QStringLiteral("Ziynet Altın"), 0);
    add_coin(fx, QStringLiteral("SAR-5002"), QStringLiteral("Beşli Altın"), 1);
    Answers answers;
    auto page = open_page();
    page->load_stock_data();
    const SarrafiyeStockModel* m = page->sarrafiye_model();
    // Eleven catalogue rows and two further names, not three, because equal names are added up.
    QCOMPARE(m->rowCount(), 13);
    // The stored coin fills its catalogue row at 8 and is not listed a second time at the end. Its
    // barcode has another prefix than the rest, so the name decides.
    QCOMPARE(m->coin_at(8), (stock_rules::CoinCount{QStringLiteral("Ata Lira"), 4}));
    QCOMPARE(m->coin_at(11), (stock_rules::CoinCount{QStringLiteral("Beşli Altın"), 3}));
    QCOMPARE(m->coin_at(12), (stock_rules::CoinCount{QStringLiteral("Ziynet Altın"), 0}));
    QCOMPARE(m->index(8, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#2E7D32"));
    QCOMPARE(m->index(12, 2).data(STOCK_BUTTON_TEXT_ROLE).toString(), QStringLiteral("Düzelt"));
    // Coins are left out of the pieces, including those the catalogue does not know.
    QCOMPARE(page->pieces_model()->rowCount(), 0);

    // Its own "Düzelt": corrected like a catalogue coin.
    show_list(*page, 1);
    // The answer has to be set before the click, because the dialog opens and is answered while
    // the click is handled.
    answers.input_answer = QStringLiteral("7");
    click_row_button(page->table_sarrafiye(), page->sarrafiye_delegate(), 11,
                     SarrafiyeStockModel::COL_ACTION);
    QCOMPARE(answers.inputs.size(), 1);
    QCOMPARE(answers.inputs[0].title, QStringLiteral("Beşli Altın Stok Düzeltme"));
    // Compares the sum over both products: 3 were stored, 7 entered, so 4 are added.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT SUM(stock_quantity) FROM products WHERE name = ?"),
                       {QStringLiteral("Beşli Altın")})
                 .toInt(),
             7);
}

// The shown count is a sum over several products, but the correction changes one of them. It adds
// the difference between the entered and the stored total to the product with the lowest id and
// leaves the others alone.
void TstStock::correction_goes_to_first_product() {
    OPEN_BACKEND(fx);
    const qint64 first = add_coin(fx, QStringLiteral("CY-1"), QStringLiteral("Yeni Çeyrek"), 3);
    const qint64 second =
        add_coin(fx, QStringLiteral("SAR-1234"), QStringLiteral("Yeni Çeyrek"), 5);
    // Same name, other category: neither counted nor corrected.
    const qint64 piece = add_product(fx, QStringLiteral("BLZ-1"), QStringLiteral("Yeni Çeyrek"),
                                     QStringLiteral("Bilezik"), 9);
    Answers answers;
    auto page = open_page();
    show_list(*page, 1);
    // 3 + 5; the 9 of the other category are not counted.
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 8);
    answers.input_answer = QStringLiteral("2");
    click_row_button(page->table_sarrafiye(), page->sarrafiye_delegate(), 0,
                     SarrafiyeStockModel::COL_ACTION);
    QCOMPARE(answers.inputs.size(), 1);
    // The dialog starts from the shown total and takes 0 to 10000, so a negative total cannot be
    // entered.
    const InputDialogs::Request& r = answers.inputs[0];
    QCOMPARE(r.kind, InputDialogs::Kind::Int);
    QCOMPARE(r.title, QStringLiteral("Yeni Çeyrek Stok Düzeltme"));
    QCOMPARE(r.label, QStringLiteral("Yeni Adet:"));
    QCOMPARE(r.value, 8);
    QCOMPARE(r.minimum, 0);
    QCOMPARE(r.maximum, 10000);
    QCOMPARE(r.step, 1);
    const QString stock = QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?");
    // 2 entered against 8 stored gives -6, and 3 - 6 = -3. A single product may go below zero as
    // long as the sum is right: -3 + 5 = 2.
    QCOMPARE(fx.scalar(stock, {first}).toInt(), -3);
    QCOMPARE(fx.scalar(stock, {second}).toInt(), 5);
    QCOMPARE(fx.scalar(stock, {piece}).toInt(), 9);
    // The page has loaded the list again after writing, so the new total is visible at once.
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 2);
    QVERIFY(answers.boxes.isEmpty());
}

// With no product to correct, entering a count creates one. The new product takes the coin's name,
// the entered count and the active shop, and gets a drawn barcode.
void TstStock::correction_creates_missing_coin() {
    OPEN_BACKEND(fx);
    // Shop 6 appears in no other row, so the shop_id found below can only come from the active
    // shop and not from a default of 1.
    db_manager.set_shop_id(6);
    Answers answers;
    auto page = open_page(6);
    show_list(*page, 1);
    answers.input_answer = QStringLiteral("4");
    // Row 8 is "Ata Lira", so the name checked below shows that the button acts on its own row.
    click_row_button(page->table_sarrafiye(), page->sarrafiye_delegate(), 8,
                     SarrafiyeStockModel::COL_ACTION);
    const QList<QVariantList> rows = fx.rows(QStringLiteral(
        "SELECT barcode, name, category, weight_gr, base_purity, stock_quantity, shop_id "
        "FROM products"));
    // Checked before the row is indexed; it also shows that one entry creates one product and not
    // one for each catalogue coin.
    QCOMPARE(rows.size(), 1);
    // Four digits without a leading zero, so the drawn numbers run from 1000 to 9999.
    QVERIFY2(QRegularExpression(QStringLiteral("^SAR-[1-9]\\d{3}$"))
                 .match(rows[0][0].toString())
                 .hasMatch(),
             qPrintable(rows[0][0].toString()));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Ata Lira"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral("Sarrafiye"));
    QCOMPARE(rows[0][3].toDouble(), 1.0);
    QCOMPARE(rows[0][4].toDouble(), 0.916);
    QCOMPARE(rows[0][5].toInt(), 4);
    QCOMPARE(rows[0][6].toInt(), 6);
    QCOMPARE(page->sarrafiye_model()->coin_at(8).quantity, 4);
}

// The difference is taken from the total stored at the moment of writing, not from the count on
// screen, which may be stale. An entered total thus holds even when another counter has sold in
// between.
void TstStock::correction_against_stored_total() {
    OPEN_BACKEND(fx);
    const qint64 first = add_coin(fx, QStringLiteral("CY-1"), QStringLiteral("Yeni Çeyrek"), 3);
    add_coin(fx, QStringLiteral("SAR-1234"), QStringLiteral("Yeni Çeyrek"), 5);
    Answers answers;
    auto page = open_page();
    show_list(*page, 1);
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 8);
    // Another counter, on a workstation of its own, sells two after the list was loaded.
    fx.raw_exec(
        QStringLiteral("UPDATE products SET stock_quantity = stock_quantity - 2 WHERE id = ?"),
        {first});

    // The stored total (6) entered: nothing is written and the list is not reloaded.
    answers.input_answer = QStringLiteral("6");
    click_row_button(page->table_sarrafiye(), page->sarrafiye_delegate(), 0,
                     SarrafiyeStockModel::COL_ACTION);
    QCOMPARE(answers.inputs.size(), 1);
    // The dialog still offers the 8 of the last load, although 6 are stored.
    QCOMPARE(answers.inputs[0].value, 8);
    // The old 8 on screen is the sign that no reload took place: a reload would have brought 6.
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 8);
    // 3 - 2 = 1, the effect of the sale alone. A difference taken from the screen, 6 - 8 = -2,
    // would have left -1.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {first})
                 .toInt(),
             1);

    // 10 entered: the new total is 10, not 8 + 2.
    answers.input_answer = QStringLiteral("10");
    click_row_button(page->table_sarrafiye(), page->sarrafiye_delegate(), 0,
                     SarrafiyeStockModel::COL_ACTION);
    // Stored are 1 and 5. 10 - 6 = 4 goes to the first product, making it 5, and the sum is 10.
    // The stale 8 would have given +2 and a sum of 8.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT SUM(stock_quantity) FROM products")).toInt(), 10);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {first})
                 .toInt(),
             5);
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 10);
}

void TstStock::correction_cancelled() {
    OPEN_BACKEND(fx);
    add_coin(fx, QStringLiteral("CY-1"), QStringLiteral("Yeni Çeyrek"), 3);
    Answers answers;
    auto page = open_page();
    show_list(*page, 1);
    // An empty answer is a cancelled dialog, as distinct from an entered 0, which would be a valid
    // new total.
    answers.input_answer = std::nullopt;
    click_row_button(page->table_sarrafiye(), page->sarrafiye_delegate(), 0,
                     SarrafiyeStockModel::COL_ACTION);
    // The dialog did open, so the unchanged stock below is due to the cancel and not to a missed
    // click.
    QCOMPARE(answers.inputs.size(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT stock_quantity FROM products")).toInt(), 3);
    QVERIFY(answers.boxes.isEmpty());
}

void TstStock::delete_answers_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("deleted");
    add_backend_rows(QStringLiteral("Evet"), [](QTestData& r) {
        r << std::optional<QString>(QStringLiteral("Evet")) << true;
    });
    add_backend_rows(QStringLiteral("Hayır"), [](QTestData& r) {
        r << std::optional<QString>(QStringLiteral("Hayır")) << false;
    });
    // An empty optional is a box closed without pressing a button. It must count as "Hayır", since
    // deleting needs an explicit yes.
    add_backend_rows(QStringLiteral("closed"),
                     [](QTestData& r) { r << std::optional<QString>() << false; });
}

void TstStock::delete_answers() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, deleted);
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    // Set before the click, as the question is asked and answered inside it.
    answers.answer_boxes(answer);
    auto page = open_page();
    show_list(*page, 0);
    // Confirms which piece is in row 1 before its button is pressed; the message and the counts
    // below depend on it.
    QCOMPARE(page->pieces_model()->product_at(1).barcode, QStringLiteral("YZK-10001"));
    click_row_button(page->table_stock(), page->pieces_delegate(), 1, StockPiecesModel::COL_ACTION);
    // Ends the test before boxes[0] is read from a list that may be empty.
    QVERIFY(!answers.boxes.isEmpty());
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Onay"));
    QCOMPARE(answers.boxes[0].message,
             QStringLiteral("YZK-10001 barkodlu ürünü silmek istiyor musunuz?"));
    QCOMPARE(answers.boxes[0].buttons, QStringList({"Evet", "Hayır"}));
    // Looks in the database itself, because the list on the page could be changed without the
    // product being deleted.
    const int left = fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode = ?"),
                               {QStringLiteral("YZK-10001")})
                         .toInt();
    QCOMPARE(left, deleted ? 0 : 1);
    if (deleted) {
        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(answers.boxes[1].title, QStringLiteral("Başarılı"));
        QCOMPARE(answers.boxes[1].message, QStringLiteral("Ürün silindi."));
        // The list was loaded again, and the remaining pieces keep their order.
        QCOMPARE(column_texts(page->pieces_model(), 0), QStringList({"BLZ-48213", "KLY-20002"}));
    } else {
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(page->pieces_model()->rowCount(), 3);
    }
    // Counts the products of both shops: fill_shop() stores six, so a deletion may take exactly
    // one and must spare the coins and the other shop.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), deleted ? 5 : 6);
}

// A product named by a sale item cannot be deleted, because the foreign key refuses it. The page
// has to report that, keep the product and leave the session usable.
void TstStock::delete_sold_piece_refused() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    const qint64 sold =
        fx.scalar(QStringLiteral("SELECT id FROM products WHERE barcode = 'BLZ-48213'"))
            .toLongLong();
    // The query object is kept because the id of the new sale is read from it for the item below.
    QSqlQuery sale = fx.raw_exec(QStringLiteral(
        "INSERT INTO sales (shop_id, transaction_type, total_amount_tl) VALUES (1, 'SALE', 100)"));
    fx.raw_exec(QStringLiteral("INSERT INTO sale_items (shop_id, sale_id, product_id, quantity) "
                               "VALUES (1, ?, ?, 1)"),
                {sale.lastInsertId(), sold});
    Answers answers;
    answers.answer_boxes(QStringLiteral("Evet"));
    auto page = open_page();
    show_list(*page, 0);
    click_row_button(page->table_stock(), page->pieces_delegate(), 0, StockPiecesModel::COL_ACTION);
    // The first box is the question and the second the refusal, which comes as a warning and
    // replaces the success message.
    QCOMPARE(answers.boxes.size(), 2);
    QCOMPARE(answers.boxes[1].title, QStringLiteral("Hata"));
    QCOMPARE(answers.boxes[1].icon_type, CustomMessageBox::Kind::Warning);
    QVERIFY2(answers.boxes[1].message.startsWith(QStringLiteral("Silme başarısız: ")),
             qPrintable(answers.boxes[1].message));
    // Compared without regard to case, since SQLite writes "FOREIGN KEY constraint failed" and
    // MariaDB writes the words in lower case.
    QVERIFY2(answers.boxes[1].message.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive),
             qPrintable(answers.boxes[1].message));
    QCOMPARE(
        fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"), {sold}).toInt(), 1);
    // The failed delete must have been rolled back. A transaction left open would carry over into
    // the next action on the same session.
    QVERIFY(!db_manager.get_session().in_transaction());
    // The session works on after the refusal.
    page->load_stock_data();
    QCOMPARE(page->pieces_model()->rowCount(), 3);
}

// Barcodes may occur twice in a shop. The query then deletes a single product, the one stored
// first, and returns whether it deleted anything.
void TstStock::delete_first_of_same_barcode() {
    OPEN_BACKEND(fx);
    const qint64 a =
        add_product(fx, QStringLiteral("DUP-1"), QStringLiteral("A"), QStringLiteral("Set"), 1);
    const qint64 b =
        add_product(fx, QStringLiteral("DUP-1"), QStringLiteral("B"), QStringLiteral("Set"), 1);
    Session& s = db_manager.get_session();
    QVERIFY(queries::delete_product_by_barcode(s, QStringLiteral("DUP-1")));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"), {a}).toInt(),
             0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"), {b}).toInt(),
             1);
    // None left in this shop: nothing happens.
    add_product(fx, QStringLiteral("OTHER-1"), QStringLiteral("C"), QStringLiteral("Set"), 1, 2);
    // The function takes no shop, so the active one has to limit it: the code exists in shop 2,
    // and the call under shop 1 returns false without deleting.
    QVERIFY(!queries::delete_product_by_barcode(s, QStringLiteral("OTHER-1")));
    // What remains is "B" and the product of shop 2.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 2);
}

void TstStock::tab_and_refresh_reload() {
    OPEN_BACKEND(fx);
    Answers answers;
    auto page = open_page();
    QCOMPARE(page->tabs()->count(), 2);
    QCOMPARE(page->tabs()->tabText(0), QStringLiteral("Yeni Stok Girişi"));
    QCOMPARE(page->tabs()->tabText(1), QStringLiteral("Mevcut Stok Listesi"));
    QCOMPARE(page->stock_sub_tabs()->tabText(0), QStringLiteral("İşçilikli Ürünler"));
    QCOMPARE(page->stock_sub_tabs()->tabText(1), QStringLiteral("Sarrafiye / Ziynet Stokları"));
    QCOMPARE(page->txt_search_std()->placeholderText(),
             QStringLiteral("🔍 Barkod veya İsim Ara..."));
    // Not loaded at construction.
    QCOMPARE(page->sarrafiye_model()->rowCount(), 0);
    add_product(fx, QStringLiteral("BLZ-1"), QStringLiteral("X"), QStringLiteral("Bilezik"), 1);
    // Changing the tab loads the list before the call returns, so the counts can be compared
    // without waiting.
    page->tabs()->setCurrentIndex(1);
    QCOMPARE(page->pieces_model()->rowCount(), 1);
    QCOMPARE(page->sarrafiye_model()->rowCount(), 11);
    add_product(fx, QStringLiteral("BLZ-2"), QStringLiteral("Y"), QStringLiteral("Bilezik"), 1);
    // "BLZ-2" was stored while the list was already open, so only the button can bring it in.
    QTest::mouseClick(page->btn_refresh(), Qt::LeftButton);
    QCOMPARE(column_texts(page->pieces_model(), 0), QStringList({"BLZ-1", "BLZ-2"}));
    QCOMPARE(page->btn_refresh()->text(), QStringLiteral("Listeyi Yenile"));
}

// A failed load writes one line to the console, shows no box and keeps the rows already on screen.
void TstStock::load_failure_goes_to_console() {
    OPEN_BACKEND(fx);
    add_product(fx, QStringLiteral("BLZ-1"), QStringLiteral("X"), QStringLiteral("Bilezik"), 1);
    Answers answers;
    auto page = open_page();
    page->load_stock_data();
    QCOMPARE(page->pieces_model()->rowCount(), 1);
    // Ends what the session holds on the tables; on MariaDB an open transaction that has read a
    // table would make DROP TABLE wait.
    db_manager.get_session().close();
    // Goes first because its foreign key points at products, which could not be dropped before it.
    fx.raw_exec(QStringLiteral("DROP TABLE sale_items"));
    fx.raw_exec(QStringLiteral("DROP TABLE products"));
    testsupport::StdoutCapture capture;
    page->load_stock_data();
    const QString out = testsupport::program_output(capture);
    QVERIFY2(out.startsWith(QStringLiteral("Stok Yükleme Hatası Main: ")), qPrintable(out));
    // One line break in all: the driver's message must not spread the report over several lines.
    QCOMPARE(out.count(QLatin1Char('\n')), 1);
    QVERIFY(answers.boxes.isEmpty());
    // What was shown stays.
    QCOMPARE(page->pieces_model()->rowCount(), 1);
    QVERIFY(!db_manager.get_session().in_transaction());
}

// A code counts as used only within the active shop. The range 1 to 3 is small enough for the test
// to fill it completely.
void TstStock::drawn_code_avoids_codes_in_use() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    add_product(fx, QStringLiteral("T-1"), QStringLiteral("A"), QStringLiteral("Set"), 1);
    add_product(fx, QStringLiteral("T-3"), QStringLiteral("B"), QStringLiteral("Set"), 1);
    // Taken in shop 2 only, so "T-2" is still free in shop 1 and is the one code left there.
    add_product(fx, QStringLiteral("T-2"), QStringLiteral("other shop"), QStringLiteral("Set"), 1,
                2);
    // Repeated because the code is drawn: a draw that ignored the used codes could hit "T-2" once
    // by luck, but hardly twenty times running.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(queries::draw_unused_code(s, QStringLiteral("T-"), 1, 3), QStringLiteral("T-2"));
    // Now 1, 2 and 3 are all taken in this shop, so the draw has to give up with an error instead
    // of searching on for ever.
    add_product(fx, QStringLiteral("T-2"), QStringLiteral("C"), QStringLiteral("Set"), 1);
    try {
        queries::draw_unused_code(s, QStringLiteral("T-"), 1, 3);
        // Reached only when nothing was thrown; it marks the test as failed and returns.
        QFAIL("no error with every code taken");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.text(), QStringLiteral("Bu dükkanda boş \"T-\" kodu kalmadı."));
    }
    const QRegularExpression five(QStringLiteral("^KLY-\\d{5}$"));
    // Stock barcodes have five digits after the prefix, unlike the four of the coins created by a
    // correction.
    const QString code = queries::draw_stock_barcode(s, QStringLiteral("KLY"));
    QVERIFY2(five.match(code).hasMatch(), qPrintable(code));
}

// Without a mouse: Tab from the search field into the pieces, arrows to a row, Enter presses
// its "Sil"; Space presses a coin's "Düzelt". The page beside the rate board of a 1024 x 600
// screen (648 pixels) shows the list whole: the entry form's width does not hold it wider.
void TstStock::keyboard_alone() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    // "Hayır" keeps the piece, so pressing its button shows the question and changes nothing for
    // the second half of the test.
    answers.answer_boxes(QStringLiteral("Hayır"));
    auto page = open_page();
    // Only a widget in the active window receives the keyboard focus, so the focus checks below
    // need this first.
    QVERIFY(shown_and_active(page.get()));
    show_list(*page, 0);
    // The reason is given as Tab to match what a keyboard user does; the step into the table is
    // then made with a real key press.
    page->txt_search_std()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(page->txt_search_std()->hasFocus(), testsupport::WAIT_MS);
    QTest::keyClick(page->txt_search_std(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(page->table_stock()->hasFocus(), testsupport::WAIT_MS);
    // Tab makes the first row current.
    QCOMPARE(page->table_stock()->currentIndex().row(), 0);
    // Moves off row 0, so that the barcode in the question proves that Enter acts on the current
    // row and not simply on the first.
    QTest::keyClick(page->table_stock(), Qt::Key_Down);
    QCOMPARE(page->table_stock()->currentIndex().row(), 1);
    QTest::keyClick(page->table_stock(), Qt::Key_Return);
    // A single box: after "Hayır" neither success nor error is reported.
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].message,
             QStringLiteral("YZK-10001 barkodlu ürünü silmek istiyor musunuz?"));

    show_list(*page, 1);
    page->table_sarrafiye()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(page->table_sarrafiye()->hasFocus(), testsupport::WAIT_MS);
    // From the first coin to the second, "Eski Çeyrek", whose name is expected in the dialog's
    // title.
    QTest::keyClick(page->table_sarrafiye(), Qt::Key_Down);
    QTest::keyClick(page->table_sarrafiye(), Qt::Key_Space);
    QCOMPARE(answers.inputs.size(), 1);
    QCOMPARE(answers.inputs[0].title, QStringLiteral("Eski Çeyrek Stok Düzeltme"));

    // The minimum hint covers both tabs, so the wide entry form counts even while the list is
    // shown. On failure the message gives the width found.
    QVERIFY2(page->minimumSizeHint().width() <= 648,
             qPrintable(QString::number(page->minimumSizeHint().width())));
}

QTEST_MAIN(TstStock)
#include "tst_stock.moc"
