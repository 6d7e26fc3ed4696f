// The charts of the reports page on the offscreen platform: they follow the period and the
// stock comparison, ignore stale requests, report a failed one, and fit small shop screens
// (grabbed and checked; the pictures stay in the temporary folder for a look).
#include "database/report_series_queries.h"
#include "domain/report_view.h"
#include "test_support.h"
#include "tst_report_fixture.h"
#include "ui/custom_message_box.h"
#include "ui/main_window.h"
#include "ui/report_charts.h"
#include "ui/report_charts_worker.h"
#include "ui/reports_window.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

using namespace reporttest;

namespace {

// A Wednesday: "Bu Hafta" is Monday to today, "Bu Ay" the 1st to the 11th.
const QDateTime NOW(QDate(2026, 3, 11), QTime(15, 0));
const QDate TODAY = NOW.date();
constexpr int CHARTS_TAB = 3;

QVector<double> ys(const QLineSeries* s) {
    QVector<double> out;
    for (const QPointF& p : s->points())
        out << p.y();
    return out;
}

// The x values are the days from the first one.
bool days_in_order(const QLineSeries* s) {
    const QList<QPointF> points = s->points();
    for (qsizetype i = 0; i < points.size(); ++i)
        if (points[i].x() != double(i)) return false;
    return true;
}

bool close_to(const QVector<double>& a, const QVector<double>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6) return false;
    return true;
}

// Counts the results the charts drew.
struct Drawn {
    explicit Drawn(ReportCharts* charts) : spy(charts, &ReportCharts::applied) {}
    bool wait(int expected) {
        return QTest::qWaitFor([&] { return spy.size() >= expected; }, testsupport::WAIT_MS);
    }
    QSignalSpy spy;
};

struct BoxRecorder {
    QStringList titles;
    BoxRecorder() {
        CustomMessageBox::set_answerer([this](CustomMessageBox& b) -> std::optional<QString> {
            titles << b.title();
            return b.buttons().value(0);
        });
    }
    ~BoxRecorder() { CustomMessageBox::clear_answerer(); }
};

// Pixels of the image within `distance` of the colour on each channel.
int pixels_near(const QImage& image, const QColor& colour, int distance = 40) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < distance &&
                std::abs(p.green() - colour.green()) < distance &&
                std::abs(p.blue() - colour.blue()) < distance)
                ++n;
        }
    return n;
}

// A ring of 10 g (purity 0.916) with sales and a buy-back this week and last month.
struct Shop {
    explicit Shop(const DbFixture& fx) {
        ring = add_product(fx, "Tektaş Yüzük", "Yüzük", 10.0, 5);
        add_sale(fx, "SALE", QDateTime(TODAY, QTime(10, 0)), {{ring, 1, 1000.0}});
        add_sale(fx, "SALE", QDateTime(TODAY.addDays(-1), QTime(23, 59, 59)), {{ring, 1, 500.0}});
        add_sale(fx, "PURCHASE", QDateTime(TODAY.addDays(-2), QTime(0, 0, 0)), {{ring, 2, 150.0}});
        add_sale(fx, "SALE", QDateTime(TODAY.addDays(-20), QTime(12, 0)), {{ring, 1, 700.0}});
        add_sale(fx, "SALE", QDateTime(TODAY, QTime(11, 0)), {{ring, 1, 9999.0}}, 2);
    }
    qint64 ring = 0;
};

} // namespace

class TstReportCharts : public QObject {
    Q_OBJECT
private slots:
    void init() {
        ReportsWindow::set_clock([] { return NOW; });
    }
    void cleanup() { ReportsWindow::set_clock({}); }
    void charts_follow_period_and_comparison_data() { VELMORA_BACKEND_ROWS(); }
    void charts_follow_period_and_comparison();
    void later_request_wins();
    void failed_request_shows_its_box();
    void fits_shop_screens_data();
    void fits_shop_screens();
};

void TstReportCharts::charts_follow_period_and_comparison() {
    OPEN_BACKEND(fx);
    const Shop shop(fx);
    ReportsWindow page(SessionLocal(), 1);
    ReportCharts* charts = page.charts();
    QVERIFY(charts);
    QCOMPARE(page.tabs()->tabText(CHARTS_TAB), QStringLiteral("Grafikler"));
    Drawn drawn(charts);
    page.resize(1366, 768);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    // Nothing read, and no chart made, while the tab is not shown.
    QCOMPARE(drawn.spy.size(), 0);
    QVERIFY(!charts->money_view() && !charts->stock_view());

    page.tabs()->setCurrentIndex(CHARTS_TAB);
    QVERIFY(drawn.wait(1));
    // "Bugün": one day.
    QCOMPARE(ys(charts->sales_series()), (QVector<double>{1000.0}));
    QCOMPARE(ys(charts->purchase_series()), (QVector<double>{0.0}));
    QCOMPARE(charts->stock_series()->count(), 1);
    QCOMPARE(charts->money_summary()->text(),
             QStringLiteral("Toplam Ciro: 1,000.00 TL   Toplam Bozma: 0.00 TL"));

    // "Bu Hafta": Monday to Wednesday, a day without sales shown as 0.
    page.cmb_period()->setCurrentText(QStringLiteral("Bu Hafta"));
    QVERIFY(drawn.wait(2));
    QCOMPARE(ys(charts->sales_series()), (QVector<double>{0.0, 500.0, 1000.0}));
    QCOMPARE(ys(charts->purchase_series()), (QVector<double>{300.0, 0.0, 0.0}));
    QVERIFY(days_in_order(charts->sales_series()));
    QCOMPARE(charts->money_day_axis()->categoriesLabels(),
             (QStringList{"09.03", "10.03", "11.03"}));
    // Stock at each day's end: 5 rings now, 1 sold today and 1 yesterday.
    QVERIFY(close_to(ys(charts->stock_series()), {7 * 9.16, 6 * 9.16, 5 * 9.16}));

    // "Bu Ay": the 1st to today, matching the data layer's read.
    page.cmb_period()->setCurrentText(QStringLiteral("Bu Ay"));
    QVERIFY(drawn.wait(3));
    const QDate month_start(2026, 3, 1);
    const MoneyByDay month =
        report_series_queries::money_by_day(SessionLocal(), month_start, TODAY);
    SessionLocal().close();
    QCOMPARE(charts->sales_series()->count(), 11);
    QCOMPARE(ys(charts->sales_series()), month.sales);
    QCOMPARE(ys(charts->purchase_series()), month.purchases);
    QCOMPARE(charts->stock_series()->count(), 11);
    QCOMPARE(charts->stock_title()->text(), QStringLiteral("⚖️ Has Stok (Gün Sonu)"));

    // A comparison on the stock tab, dates given in reverse: the stock chart covers its days,
    // the money chart stays on the period.
    page.tabs()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    page.stock_date_start()->setDate(TODAY.addDays(-5));
    page.stock_date_end()->setDate(TODAY.addDays(-25));
    page.btn_compare()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    page.tabs()->setCurrentIndex(CHARTS_TAB);
    QVERIFY(drawn.wait(4));
    const StockByDay compared =
        report_series_queries::stock_by_day(SessionLocal(), TODAY.addDays(-25), TODAY.addDays(-5));
    SessionLocal().close();
    QCOMPARE(charts->stock_series()->count(), 21);
    QVERIFY(close_to(ys(charts->stock_series()), compared.has_grams));
    // Before the sale 20 days ago one ring more; since the comparison's end, the 2 sold this
    // week and the 2 bought back cancel out.
    QVERIFY(close_to({ys(charts->stock_series()).first(), ys(charts->stock_series()).last()},
                     {6 * 9.16, 5 * 9.16}));
    QCOMPARE(charts->stock_day_axis()->categoriesLabels().first(),
             TODAY.addDays(-25).toString(QStringLiteral("dd.MM")));
    QCOMPARE(
        charts->stock_title()->text(),
        QStringLiteral("⚖️ Has Stok (Gün Sonu) · Özel Aralık: 14.02.2026 - 06.03.2026"));
    QCOMPARE(charts->sales_series()->count(), 11);

    // A period change keeps the comparison for the stock chart.
    page.cmb_period()->setCurrentText(QStringLiteral("Bu Hafta"));
    QVERIFY(drawn.wait(5));
    QCOMPARE(charts->sales_series()->count(), 3);
    QCOMPARE(charts->stock_series()->count(), 21);

    // "Sıfırla" brings the stock chart back to the period.
    page.tabs()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    page.btn_reset()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), testsupport::WAIT_MS);
    page.tabs()->setCurrentIndex(CHARTS_TAB);
    QVERIFY(drawn.wait(6));
    QCOMPARE(charts->stock_series()->count(), 3);
    QCOMPARE(charts->stock_title()->text(), QStringLiteral("⚖️ Has Stok (Gün Sonu)"));
}

// Of two requests in a row only the second is drawn, whichever finishes first.
void TstReportCharts::later_request_wins() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    const Shop shop(fx);
    ReportCharts charts;
    Drawn drawn(&charts);
    charts.load(TODAY.addDays(-30), TODAY, 1);
    QPointer<ReportChartsWorker> first = charts.worker();
    QVERIFY(charts.busy());
    QCOMPARE(charts.cursor().shape(), Qt::BusyCursor);
    charts.load(TODAY.addDays(-1), TODAY, 1);
    QVERIFY(charts.worker() != first);
    QVERIFY(drawn.wait(1));
    if (first) first->wait();
    QCoreApplication::processEvents();
    QCOMPARE(drawn.spy.size(), 1);
    QVERIFY(!charts.busy());
    QCOMPARE(charts.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ys(charts.sales_series()), (QVector<double>{500.0, 1000.0}));
    QCOMPARE(charts.data().money.first, TODAY.addDays(-1));
}

// A request for a shop other than the active one reads nothing and says so; the charts keep
// what they showed.
void TstReportCharts::failed_request_shows_its_box() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    const Shop shop(fx);
    BoxRecorder boxes;
    ReportCharts charts;
    Drawn drawn(&charts);
    charts.load(TODAY, TODAY, 1);
    QVERIFY(drawn.wait(1));
    charts.load(TODAY.addDays(-6), TODAY, 2);
    QVERIFY(drawn.wait(2));
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("Rapor Hatası")});
    QCOMPARE(ys(charts.sales_series()), (QVector<double>{1000.0}));
    QVERIFY(!charts.busy());
}

void TstReportCharts::fits_shop_screens_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1024x600") << QSize(1024, 600);
}

// The charts tab inside the themed main window at the sizes of small shop screens: both
// charts in view and drawn, their titles and summaries whole.
void TstReportCharts::fits_shop_screens() {
    QFETCH(QSize, size);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    const Shop shop(fx);
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    MainWindow w(UserInfo{.role = "admin"}, RatesRecord{}, nullptr,
                 QStringLiteral("http://127.0.0.1:1/api"));
    w.timer()->stop();
    ReportsWindow* page = w.reports_window();
    ReportCharts* charts = page->charts();
    Drawn drawn(charts);
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.btn_group()->button(2)->click();
    QCOMPARE(w.stack()->currentIndex(), 2);
    page->cmb_period()->setCurrentText(QStringLiteral("Bu Ay"));
    page->tabs()->setCurrentIndex(CHARTS_TAB);
    QTRY_VERIFY_WITH_TIMEOUT(drawn.spy.size() >= 1 && !charts->busy(), testsupport::WAIT_MS);
    QCOMPARE(charts->sales_series()->count(), 11);
    QCoreApplication::processEvents();
    QCOMPARE(w.size(), size);

    const QImage shot = w.grab().toImage();
    const QString dir = QDir::temp().filePath(QStringLiteral("tst_report_charts"));
    QVERIFY(QDir().mkpath(dir));
    const QString file =
        QDir(dir).filePath(QStringLiteral("charts_%1x%2.png").arg(size.width()).arg(size.height()));
    QVERIFY(shot.save(file));
    qInfo("grabbed: %s", qPrintable(file));

    // Whole: inside the page, and each chart fits the visible part when scrolled to.
    auto* scroll = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    QVERIFY(scroll);
    QWidget* viewport = scroll->viewport();
    QCOMPARE(page->width(), viewport->width()); // nothing needs a sideways scroll
    for (QWidget* part :
         {static_cast<QWidget*>(charts->money_view()), static_cast<QWidget*>(charts->stock_view()),
          static_cast<QWidget*>(charts->money_title()),
          static_cast<QWidget*>(charts->stock_title()),
          static_cast<QWidget*>(charts->money_summary()),
          static_cast<QWidget*>(charts->stock_summary())}) {
        QVERIFY(part->isVisible());
        const QRect in_page(part->mapTo(page, QPoint(0, 0)), part->size());
        QVERIFY2(page->rect().contains(in_page),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside the page %6x%7")
                                .arg(part->metaObject()->className())
                                .arg(in_page.x())
                                .arg(in_page.y())
                                .arg(in_page.width())
                                .arg(in_page.height())
                                .arg(page->width())
                                .arg(page->height())));
        // Scrolled to as a user would. Not ensureWidgetVisible: for a graphics view it aims at
        // the scene's input cursor, the view's top left corner.
        scroll->ensureVisible(in_page.center().x(), in_page.center().y(), in_page.width() / 2 + 1,
                              in_page.height() / 2 + 1);
        QCoreApplication::processEvents();
        const QRect in_view(part->mapTo(viewport, QPoint(0, 0)), part->size());
        QVERIFY2(viewport->rect().contains(in_view),
                 qPrintable(QStringLiteral("%1 at %4,%5 %6x%7 does not fit the visible %2x%3")
                                .arg(part->metaObject()->className())
                                .arg(viewport->width())
                                .arg(viewport->height())
                                .arg(in_view.x())
                                .arg(in_view.y())
                                .arg(in_view.width())
                                .arg(in_view.height())));
        // A label shows all of its text, on as many lines as it needs.
        if (auto* label = qobject_cast<QLabel*>(part))
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(label->text()));
    }
    scroll->ensureWidgetVisible(charts->money_view(), 0, 0);
    // Room to read them, and the lines drawn in their colours.
    for (QChartView* view : {charts->money_view(), charts->stock_view()}) {
        QVERIFY(view->width() >= 240 && view->height() >= 150);
        const QRectF plot = view->chart()->plotArea();
        QVERIFY2(plot.width() >= 150 && plot.height() >= 60,
                 qPrintable(QStringLiteral("plot %1x%2").arg(plot.width()).arg(plot.height())));
    }
    const QImage money = charts->money_view()->grab().toImage();
    const QImage stock = charts->stock_view()->grab().toImage();
    QVERIFY(pixels_near(money, charts->sales_series()->color()) > 20);
    QVERIFY(pixels_near(money, charts->purchase_series()->color()) > 20);
    QVERIFY(pixels_near(stock, charts->stock_series()->color()) > 20);
}

QTEST_MAIN(TstReportCharts)
#include "tst_report_charts.moc"
