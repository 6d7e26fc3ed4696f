// The "Stok Değeri" sub-tab on SQLite and MariaDB: the figures of the loaded stock at the
// rates of each tick, which runs no statement at all; a missing rate shows as "-"; the scrap
// line and the admin's "Rafineriye Gönder", which refuses more than the scrap held.
#include "database/queries.h"
#include "domain/amount_format.h"
#include "test_support.h"
#include "tst_stock_fixture.h"
#include "ui/stock_value_model.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace stocktest;

namespace {

RatesRecord board(double has_buy, double has_sell, bool with_coin = true) {
    RatesRecord r;
    r.insert(QStringLiteral("HAS"), RateEntry{QStringLiteral("HAS"), {}, has_buy, has_sell});
    if (with_coin)
        r.insert(QStringLiteral("CEYREK_YENI"),
                 RateEntry{QStringLiteral("CEYREK_YENI"), {}, 5000.0, 5200.0});
    return r;
}

// Saves grabs when VELMORA_SCREENSHOT_DIR names a folder.
void screenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    widget->grab().save(QDir(dir).filePath(name));
}

void show_value(StockWindow& page) {
    show_list(page, 2);
}

// fill_shop's shop 1: Bilezik 2 x 12.5 g, Yüzük 0, Kolye -1 x 12.5 g (all 0.916), and 8
// "Yeni Çeyrek" on two products: 12.5 x 0.916 = 11.45 has grams in all.
constexpr double HAS_GRAMS = 11.45;

} // namespace

class TstStockValuePage : public QObject {
    Q_OBJECT
private slots:
    void rate_tick_revalues_without_a_query_data() { VELMORA_BACKEND_ROWS(); }
    void rate_tick_revalues_without_a_query();
    void missing_rate_shows_dash_data() { VELMORA_BACKEND_ROWS(); }
    void missing_rate_shows_dash();
    void committed_buyback_reloads_the_figures_data() { VELMORA_BACKEND_ROWS(); }
    void committed_buyback_reloads_the_figures();
    void refinery_from_the_page_data() { VELMORA_BACKEND_ROWS(); }
    void refinery_from_the_page();
};

void TstStockValuePage::rate_tick_revalues_without_a_query() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    page->set_current_rates(board(3000.0, 3100.0));
    show_value(*page);
    QVERIFY(shown_and_active(page.get()));
    QCOMPARE(column_texts(page->value_model(), StockValueModel::COL_NAME),
             QStringList({"Bilezik", "Yüzük", "Kolye", "🪙 Yeni Çeyrek"}));
    QCOMPARE(column_texts(page->value_model(), StockValueModel::COL_HAS),
             QStringList({"22.90 gr", "0.00 gr", "-11.45 gr", "-"}));
    QCOMPARE(page->lbl_value_has()->text(), QStringLiteral("11.45 gr has"));
    QCOMPARE(page->lbl_value_buy()->text(), format_tl(HAS_GRAMS * 3000.0 + 8 * 5000.0));
    QCOMPARE(page->lbl_value_sell()->text(), format_tl(HAS_GRAMS * 3100.0 + 8 * 5200.0));
    screenshot(page.get(), QStringLiteral("stock-value-%1.png").arg(fx.backend));

    // A piece stored since the load shows only after the next one: the ticks read nothing.
    add_product(fx, QStringLiteral("BLZ-77777"), QStringLiteral("Yeni Bilezik"),
                QStringLiteral("Bilezik"), 1);
    const quint64 before = Session::statements_run();
    for (double has : {3050.0, 3075.5, 2990.25}) {
        page->set_current_rates(board(has, has + 100.0));
        QCOMPARE(page->lbl_value_buy()->text(), format_tl(HAS_GRAMS * has + 8 * 5000.0));
        QCOMPARE(page->lbl_value_sell()->text(), format_tl(HAS_GRAMS * (has + 100.0) + 8 * 5200.0));
        QCOMPARE(page->value_model()->index(0, StockValueModel::COL_BUY).data().toString(),
                 format_tl(2 * 12.5 * 0.916 * has));
    }
    QCOMPARE(Session::statements_run(), before);
    QTest::mouseClick(page->btn_refresh(), Qt::LeftButton);
    QVERIFY(Session::statements_run() > before);
    QCOMPARE(page->value_model()->index(0, StockValueModel::COL_COUNT).data().toString(),
             QStringLiteral("3"));
}

void TstStockValuePage::missing_rate_shows_dash() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    Answers answers;
    auto page = open_page();
    show_value(*page);
    // Before any rate: grams, but no value.
    QCOMPARE(page->lbl_value_buy()->text(), QStringLiteral("-"));
    QCOMPARE(page->value_model()->index(0, StockValueModel::COL_SELL).data().toString(),
             QStringLiteral("-"));
    QVERIFY(page->lbl_scrap()->text().contains(QStringLiteral("Değeri (HAS alış): -")));
    // The coin's rate missing: the coin row has none, the totals leave it out and say so.
    page->set_current_rates(board(3000.0, 3100.0, false));
    QCOMPARE(page->value_model()->index(3, StockValueModel::COL_BUY).data().toString(),
             QStringLiteral("-"));
    QCOMPARE(page->lbl_value_buy()->text(), format_tl(HAS_GRAMS * 3000.0));
    QVERIFY(page->lbl_value_note()->isVisible());
    page->set_current_rates(board(3000.0, 3100.0));
    QVERIFY(!page->lbl_value_note()->isVisible());
}

// A buy-back stored at the counter reaches the shown page through its change notice: the
// scrap line and the coins are read again, without a click.
void TstStockValuePage::committed_buyback_reloads_the_figures() {
    OPEN_BACKEND(fx);
    fill_shop(fx);
    const qint64 scrap = add_product(fx, QStringLiteral("MAN-10001"), QStringLiteral("Eski Kolye"),
                                     QStringLiteral("Kolye"), 0, 1, 5.0, 0.585);
    const qint64 coin = fx.scalar("SELECT id FROM products WHERE barcode = 'CY-1'").toLongLong();
    Answers answers;
    auto page = open_page();
    page->set_current_rates(board(3000.0, 3100.0));
    show_value(*page);
    QVERIFY(page->lbl_scrap()->text().startsWith(QStringLiteral("♻ Hurda Stoku: 0.00 gr has")));
    queries::record_checkout(
        db_manager.get_session(), TransactionMode::Purchase, 1, 9000.0,
        {{scrap, QStringLiteral("MAN-10001"), QStringLiteral("Eski Kolye"), 2, 1500.0},
         {coin, QStringLiteral("CY-1"), QStringLiteral("Yeni Çeyrek"), 1, 6000.0}});
    QTRY_COMPARE_WITH_TIMEOUT(page->lbl_scrap()->text(),
                              QStringLiteral("♻ Hurda Stoku: 5.85 gr has · Değeri (HAS alış): ") +
                                  format_tl(5.85 * 3000.0),
                              testsupport::WAIT_MS);
    QCOMPARE(page->lbl_value_buy()->text(), format_tl(HAS_GRAMS * 3000.0 + 9 * 5000.0));
    // The unlabelled piece's count never moves: the Kolye row keeps fill_shop's -1.
    QCOMPARE(page->value_model()->index(2, StockValueModel::COL_COUNT).data().toString(),
             QStringLiteral("-1"));
}

void TstStockValuePage::refinery_from_the_page() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const qint64 scrap = add_product(fx, QStringLiteral("HRD-1"), QStringLiteral("Hurda Altın"),
                                     QStringLiteral("Hurda Altın"), 0, 1, 10.0, 0.916);
    queries::record_checkout(
        s, TransactionMode::Purchase, 1, 30000.0,
        {{scrap, QStringLiteral("HRD-1"), QStringLiteral("Hurda Altın"), 2, 15000.0}});
    Answers answers;
    {
        s.set_user(QStringLiteral("kasa.bir"), QStringLiteral("staff"));
        auto staff_page = open_page();
        show_value(*staff_page);
        QVERIFY(!staff_page->btn_refinery()->isVisible());
    }
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    auto page = open_page();
    page->set_current_rates(board(3000.0, 3100.0));
    show_value(*page);
    QVERIFY(page->btn_refinery()->isVisible());
    // The scrap pieces' gold is in the scrap line, not again in the stock.
    QCOMPARE(page->value_model()->rowCount(), 0);
    QCOMPARE(page->lbl_value_has()->text(), QStringLiteral("0.00 gr has"));
    QCOMPARE(page->lbl_scrap()->text(),
             QStringLiteral("♻ Hurda Stoku: 18.32 gr has · Değeri (HAS alış): ") +
                 format_tl(18.32 * 3000.0));
    screenshot(page.get(), QStringLiteral("stock-value-scrap-%1.png").arg(fx.backend));

    // More than held: refused with the stock named, nothing stored.
    answers.input_answer = QStringLiteral("18,33");
    QTest::mouseClick(page->btn_refinery(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes[0].message.contains(QStringLiteral("18.320 gr has var")),
             qPrintable(answers.boxes[0].message));
    QCOMPARE(
        fx.scalar("SELECT COUNT(*) FROM scrap_gold_movements WHERE cause = 'REFINERY'").toInt(), 0);

    // A part, typed with a comma: stored with the note and shown at once.
    answers.boxes.clear();
    answers.input_answer = QStringLiteral("8,32");
    QTest::mouseClick(page->btn_refinery(), Qt::LeftButton);
    QCOMPARE(answers.inputs.last().label, QStringLiteral("Not (rafineri, fiş no):"));
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Başarılı"));
    QCOMPARE(
        fx.scalar("SELECT has_grams FROM scrap_gold_movements WHERE cause = 'REFINERY'").toDouble(),
        -8.32);
    QCOMPARE(page->lbl_scrap()->text(),
             QStringLiteral("♻ Hurda Stoku: 10.00 gr has · Değeri (HAS alış): ") +
                 format_tl(10.0 * 3000.0));

    // Text that is no number never reaches the database.
    answers.boxes.clear();
    answers.input_answer = QStringLiteral("on gram");
    QTest::mouseClick(page->btn_refinery(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Uyarı"));
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM scrap_gold_movements").toInt(), 2);
}

QTEST_MAIN(TstStockValuePage)
#include "tst_stock_value_page.moc"
