// The reports page's detail tables a page at a time, on both backends: the first page with
// the cards, the rest as the table scrolls, the returns after the last page, the buttons on
// lines of later pages, and columns that are not cut at 1366 px.
#include "database/report_queries.h"
#include "domain/amount_format.h"
#include "domain/report_view.h"
#include "test_support.h"
#include "tst_report_fixture.h"
#include "ui/main_window.h"
#include "ui/report_lines_model.h"
#include "ui/reports_window.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace reporttest;

namespace {

QString card_value(QFrame* card) {
    auto* l = card->findChild<QLabel*>(QStringLiteral("kpi_value"));
    return l ? l->text() : QString();
}

QStringList describe(const QVector<ReportLine>& lines) {
    QStringList out;
    for (const ReportLine& l : lines)
        out << QStringLiteral("%1/%2 %3 %4 %5x%6 %7")
                   .arg(l.sale_id)
                   .arg(l.item_id)
                   .arg(l.date.toString(Qt::ISODate), l.product_name)
                   .arg(l.quantity)
                   .arg(l.price, 0, 'f', 2)
                   .arg(l.is_return);
    return out;
}

// `sales` transactions of `type` today, three lines each, a second apart (several in one
// second now and then), and two returns; another shop's lines beside them.
void fill_today(const DbFixture& fx, const QString& type, int sales) {
    const QDate today = ReportsWindow::now().date();
    const qint64 ring = add_product(fx, "Tektaş Yüzük", "Yüzük", 3.25, 500);
    const qint64 bangle = add_product(fx, "Ajda Bilezik", "Bilezik", 12.5, 500);
    const qint64 quarter = add_product(fx, "Yeni Çeyrek", "Sarrafiye", 1.75, 500);
    const qint64 other = add_product(fx, "Başka", "Bilezik", 20.0, 5, 2);
    for (int i = 0; i < sales; ++i)
        add_sale(fx, type, QDateTime(today, QTime(0, 0, 0)).addSecs(i - i % 4),
                 {{ring, 1, 1000.0 + i, 25.0},
                  {bangle, 1 + i % 2, 30000.5, 150.0},
                  {quarter, 2, 5100.0}});
    add_sale(fx, type + QStringLiteral("_RETURN"), QDateTime(today, QTime(20, 0, 0)),
             {{ring, 1, 1000.0, 25.0}});
    add_sale(fx, type + QStringLiteral("_RETURN"), QDateTime(today, QTime(21, 0, 0)),
             {{quarter, 1, 5100.0}});
    add_sale(fx, type, QDateTime(today, QTime(12, 0, 0)), {{other, 1, 99999.0, 999.0}}, 2);
}

// Scrolls the table to its end until every line is in; false when it stops growing.
bool scroll_to_the_end(QTableView* table, ReportLinesModel* model) {
    for (int round = 0; round < 100 && !model->complete(); ++round) {
        const int before = model->rowCount();
        table->scrollToBottom();
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        if (!QTest::qWaitFor([&] { return model->rowCount() > before || model->complete(); },
                             testsupport::WAIT_MS))
            return false;
    }
    return model->complete();
}

} // namespace

class TstReportPagesWindow : public QObject {
    Q_OBJECT
private slots:
    void scrolling_brings_every_line_data();
    void scrolling_brings_every_line();
    void answers_of_an_earlier_report_are_dropped();
    void columns_fit_at_1366_data();
    void columns_fit_at_1366();
};

void TstReportPagesWindow::scrolling_brings_every_line_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("sales");
    for (const bool sales : {true, false})
        add_backend_rows(sales ? QStringLiteral("sales") : QStringLiteral("purchases"),
                         [&](QTestData& row) { row << sales; });
}

void TstReportPagesWindow::scrolling_brings_every_line() {
    QFETCH(bool, sales);
    OPEN_BACKEND(fx);
    fill_today(fx, sales ? QStringLiteral("SALE") : QStringLiteral("PURCHASE"), 150);
    Session& session = SessionLocal();
    ReportsWindow page(session, 1);
    QSignalSpy applied(&page, &ReportsWindow::report_applied);
    page.resize(1366, 768);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(QTest::qWaitFor([&] { return applied.size() >= 1; }, testsupport::WAIT_MS));
    if (!sales) {
        page.tabs()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitFor([&] { return applied.size() >= 2; }, testsupport::WAIT_MS));
    }
    QTableView* table = sales ? page.table_sales() : page.table_purchases();
    ReportLinesModel* model = sales ? page.sales_model() : page.purchase_model();

    const TransactionMode mode = sales ? TransactionMode::Sale : TransactionMode::Purchase;
    const QDate today = ReportsWindow::now().date();
    const QDateTime from = report_view::day_start(today), to = report_view::day_end(today);
    const QVector<ReportLine> full = report_queries::report_lines(session, mode, from, to);
    const QVector<ReportLine> returns = report_queries::report_lines(session, mode, from, to, true);
    session.close();
    QCOMPARE(full.size(), 450);
    QCOMPARE(returns.size(), 2);

    // The first page at once, the cards already those of the whole day.
    QCOMPARE(describe(model->rows()), describe(full.mid(0, 200)));
    const report_view::LineTotals t = report_view::line_totals(full);
    const QVector<QFrame*>& cards = sales ? page.sales_cards() : page.purchase_cards();
    QCOMPARE(card_value(cards[0]), format_tl(t.total));
    QCOMPARE(card_value(cards[sales ? 2 : 1]), format_tl(t.coins));
    QCOMPARE(card_value(cards[sales ? 3 : 2]), QStringLiteral("%1 Adet").arg(t.count));
    if (sales) QCOMPARE(card_value(cards[1]), format_tl(t.profit));
    auto* tally = sales ? page.table_sales_summary() : page.table_purchase_summary();
    QCOMPARE(tally->model()->rowCount(), 1);
    QCOMPARE(tally->model()->index(0, 1).data().toString(), QString::number(300));
    double grams = 0, has = 0;
    for (const ReportLine& l : full)
        if (!report_view::is_coin(l)) {
            grams += l.weight_gr * l.quantity;
            has += l.weight_gr * 0.916 * l.quantity;
        }
    QCOMPARE(page.gram_label(sales)->text(),
             QStringLiteral("Toplam Gram: %1 · Has: %2").arg(format_gr(grams), format_gr(has)));

    // A line of the first page stays selected while the others come in.
    table->selectRow(5);
    QVERIFY(scroll_to_the_end(table, model));
    QCOMPARE(describe(model->rows()), describe(full + returns));
    QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 5);

    // The receipt button works on a line of the third page.
    table->selectRow(420);
    QVERIFY(page.reprint_button(sales)->isEnabled());
    QCOMPARE(model->rows().at(420).sale_id, full.at(420).sale_id);
    // And not on a return's line, which has its own receipt but no return of its own.
    if (QPushButton* ret = page.return_button(sales)) {
        QVERIFY(ret->isEnabled());
        table->selectRow(450);
        QVERIFY(model->rows().at(450).is_return);
        QVERIFY(!ret->isEnabled());
    }
}

// The model asks for the next page once, and an answer that comes after a newer report
// changes nothing.
void TstReportPagesWindow::answers_of_an_earlier_report_are_dropped() {
    ReportLinesModel model(ReportLinesModel::Kind::Sales);
    QList<quint64> asked;
    model.set_fetcher([&](const ReportPageKey&, quint64 generation) { asked << generation; });
    ReportLine a;
    a.product_name = QStringLiteral("A");
    ReportLine b;
    b.product_name = QStringLiteral("B");
    ReportLine r;
    r.product_name = QStringLiteral("R");
    r.is_return = true;
    model.set_report({a}, ReportPageKey{QStringLiteral("2026-03-05"), 1, 1}, {r});
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({});
    QCOMPARE(asked.size(), 1);
    QVERIFY(!model.canFetchMore({}));
    model.set_report({b}, ReportPageKey{QStringLiteral("2026-03-06"), 2, 2});
    model.append_page(asked.first(), ReportPage{{a, a}, std::nullopt});
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.complete());
    model.fetchMore({});
    QCOMPARE(asked.size(), 2);
    model.append_page(asked.last(), ReportPage{{a}, std::nullopt});
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.complete());
    QVERIFY(!model.canFetchMore({}));
    // A failed page stops the asking until the next report.
    model.set_report({a}, ReportPageKey{QStringLiteral("2026-03-05"), 1, 1}, {r});
    model.fetchMore({});
    model.page_failed(asked.last());
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.rowCount(), 1);
}

void TstReportPagesWindow::columns_fit_at_1366_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("sales");
    QTest::newRow("sales") << QStringLiteral("sqlite") << true;
    QTest::newRow("purchases") << QStringLiteral("sqlite") << false;
}

// Dates and totals of a large day are shown whole at 1366 × 768; with VELMORA_GRAB_DIR set the
// picture is kept there for a look.
void TstReportPagesWindow::columns_fit_at_1366() {
    QFETCH(bool, sales);
    OPEN_BACKEND(fx);
    const QDate today = ReportsWindow::now().date();
    const QString type = sales ? QStringLiteral("SALE") : QStringLiteral("PURCHASE");
    const qint64 bar = add_product(fx, "24 Ayar Külçe Has Altın 1000 gr", "Has Altın", 1000.0, 5);
    const qint64 bangle = add_product(fx, "22 Ayar Burma Bilezik", "Bilezik", 35.55, 5);
    for (int i = 0; i < 30; ++i)
        add_sale(fx, type, QDateTime(today, QTime(23, 59, 0)).addSecs(-60 * i),
                 {{bar, 12, 3456789.12, 123456.78}, {bangle, 1, 98765.43, 4321.09}});
    // In the themed main window, beside its menu, as the shop's screen shows it.
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    MainWindow w(UserInfo{.role = "admin"}, RatesRecord{}, nullptr,
                 QStringLiteral("http://127.0.0.1:1/api"));
    w.timer()->stop();
    ReportsWindow& page = *w.reports_window();
    QSignalSpy applied(&page, &ReportsWindow::report_applied);
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.btn_group()->button(2)->click();
    QVERIFY(QTest::qWaitFor([&] { return applied.size() >= 1; }, testsupport::WAIT_MS));
    if (!sales) {
        page.tabs()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitFor([&] { return applied.size() >= 2; }, testsupport::WAIT_MS));
    }
    QCoreApplication::processEvents();
    QTableView* table = sales ? page.table_sales() : page.table_purchases();
    QCOMPARE(table->model()->rowCount(), 60);
    QHeaderView* header = table->horizontalHeader();
    // Nothing reaches past the table's right edge.
    QVERIFY2(header->length() <= table->viewport()->width(),
             qPrintable(
                 QStringLiteral("%1 > %2").arg(header->length()).arg(table->viewport()->width())));
    const QFontMetrics metrics(table->font());
    // The delegate keeps a margin either side of the text; less room elides it.
    const int margins =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const int product = 2;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        if (c == product) continue;
        int widest = 0;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            widest = std::max(
                widest,
                metrics.horizontalAdvance(table->model()->index(r, c).data().toString()) + margins);
        QVERIFY2(header->sectionSize(c) >= widest,
                 qPrintable(QStringLiteral("column %1: %2 < %3")
                                .arg(table->model()->headerData(c, Qt::Horizontal).toString())
                                .arg(header->sectionSize(c))
                                .arg(widest)));
    }
    const QString dir = qEnvironmentVariable("VELMORA_GRAB_DIR");
    if (!dir.isEmpty())
        QVERIFY(w.grab().save(
            QDir(dir).filePath(QStringLiteral("report_lines_1366_%1.png").arg(sales ? 0 : 1))));
}

QTEST_MAIN(TstReportPagesWindow)
#include "tst_report_pages_window.moc"
