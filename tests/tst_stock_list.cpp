// The stock list's loads on SQLite and MariaDB: the search filters what was loaded, a failed
// load keeps the rows it had and says so, and a stored piece's label is printed again from
// the list (read back with pdftoppm and zbarimg).
#include "test_support.h"
#include "services/barcode_manager.h"
#include "tst_stock_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace stocktest;

class TstStockList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void search_reads_no_database_data() { VELMORA_BACKEND_ROWS(); }
    void search_reads_no_database();
    void failed_load_keeps_rows_and_says_so_data() { VELMORA_BACKEND_ROWS(); }
    void failed_load_keeps_rows_and_says_so();
    void menu_prints_stored_label_data();
    void menu_prints_stored_label();
};

void TstStockList::initTestCase() {
    QVERIFY2(stocktest::tools_present(), "zbarimg and pdftoppm are needed (scripts/install-deps)");
}

// The search filters what the last load read: a piece stored since shows after the next load.
void TstStockList::search_reads_no_database() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    show_list(*page, 0);
    add_product(fx, QStringLiteral("BLZ-77777"), QStringLiteral("Yeni Bilezik"),
                QStringLiteral("Bilezik"), 1);
    type_text(page->txt_search_std(), QStringLiteral("bilez"));
    QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE),
             QStringList{"BLZ-48213"});
    QTest::mouseClick(page->btn_refresh(), Qt::LeftButton);
    QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE),
             QStringList({"BLZ-48213", "BLZ-77777"}));
    page->txt_search_std()->clear();
    QCOMPARE(page->pieces_model()->rowCount(), 4);
}

void TstStockList::failed_load_keeps_rows_and_says_so() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    show_list(*page, 0);
    QVERIFY(!page->lbl_list_error()->isVisible());
    type_text(page->txt_search_std(), QStringLiteral("blz"));
    const auto restore = [&] {
        fx.raw_exec(QStringLiteral("ALTER TABLE products_away RENAME TO products"));
    };
    db_manager.get_session().close();
    fx.raw_exec(QStringLiteral("ALTER TABLE products RENAME TO products_away"));
    testsupport::StdoutCapture capture;
    QTest::mouseClick(page->btn_refresh(), Qt::LeftButton);
    const QString out = testsupport::program_output(capture);
    QVERIFY2(out.startsWith(QStringLiteral("Stok Yükleme Hatası Main: ")), qPrintable(out));
    // The rows of the last load, still searchable, under a visible red line.
    QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE),
             QStringList{"BLZ-48213"});
    QCOMPARE(page->sarrafiye_model()->coin_at(0).quantity, 8);
    QVERIFY(page->lbl_list_error()->isVisible());
    QVERIFY2(
        page->lbl_list_error()->text().startsWith(QStringLiteral("⚠ Stok listesi yüklenemedi")),
        qPrintable(page->lbl_list_error()->text()));
    QVERIFY2(page->lbl_list_error()->text().contains(QStringLiteral("products")),
             qPrintable(page->lbl_list_error()->text()));
    QCOMPARE(page->lbl_list_error()->palette().color(QPalette::WindowText), QColor("#dc3545"));
    page->txt_search_std()->clear();
    QCOMPARE(page->pieces_model()->rowCount(), 3);
    QVERIFY(answers.boxes.isEmpty());
    QVERIFY(!db_manager.get_session().in_transaction());
    // Back: the next load replaces the rows and the line goes.
    db_manager.get_session().close();
    restore();
    add_product(fx, QStringLiteral("SET-1"), QStringLiteral("Set"), QStringLiteral("Set"), 1);
    QTest::mouseClick(page->btn_refresh(), Qt::LeftButton);
    QCOMPARE(page->pieces_model()->rowCount(), 4);
    QVERIFY(!page->lbl_list_error()->isVisible());
}

void TstStockList::menu_prints_stored_label_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    const auto row = [](const char* name, int r, const QString& code) {
        add_backend_rows(QString::fromUtf8(name), [&](QTestData& d) { d << r << code; });
    };
    row("first piece", 0, "BLZ-48213");
    row("last piece", 2, "KLY-20002");
}

// A right click on a piece offers its label, printed from the stored row whatever the entry
// form shows.
void TstStockList::menu_prints_stored_label() {
    QFETCH(int, row);
    QFETCH(QString, code);
    OPEN_BACKEND(fx);
    fill_shop(fx);
    InTempDir here;
    Answers answers;
    PdfPrints prints(here.dir.path());
    auto page = open_page();
    show_list(*page, 0);
    QTableView* view = page->table_stock();
    const QRect cell = view->visualRect(view->model()->index(row, StockPiecesModel::COL_NAME));
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                            view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &click);
    QTRY_VERIFY_WITH_TIMEOUT(page->piece_menu()->isVisible(), testsupport::WAIT_MS);
    QStringList texts;
    for (QAction* a : page->piece_menu()->actions())
        texts << a->text();
    QCOMPARE(texts, QStringList({"🖨️ Etiket Yazdır", "Sil"}));
    page->piece_menu()->actions().at(0)->trigger();
    page->piece_menu()->hide();
    QCOMPARE(prints.titles, QStringList{QStringLiteral("Barkod Yazdır")});
    QVERIFY(answers.boxes.isEmpty());
    QCOMPARE(prints.decoded(0), QStringList{code});
    QCOMPARE(stocktest::zbar_decode(BarcodeManager::default_output_path()), QStringList{code});
    QVERIFY(page->txt_barcode()->text() != code);
}

QTEST_MAIN(TstStockList)
#include "tst_stock_list.moc"
