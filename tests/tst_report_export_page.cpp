// The export button of the reports page on the offscreen platform: its menu on every tab, an
// export through the file dialog seam that holds every line of the period, the progress
// dialog's "İptal", a failure's message, and a chooser closed without a file.
#include "tst_export_support.h"
#include "tst_report_export_fixture.h"

#include "ui/custom_message_box.h"
#include "ui/file_dialogs.h"
#include "ui/report_export.h"
#include "ui/reports_window.h"

#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace exporttest;

namespace {

struct Box {
    QString title, message;
};

// Records every message box instead of showing it, and answers every file chooser.
struct Answers {
    QList<Box> boxes;
    QList<FileDialogs::Request> requests;
    std::optional<QString> path;
    Answers() {
        CustomMessageBox::set_answerer([this](CustomMessageBox& b) -> std::optional<QString> {
            boxes.append({b.title(), b.message()});
            return b.buttons().value(0);
        });
        FileDialogs::set_answerer([this](const FileDialogs::Request& r) {
            requests << r;
            return path;
        });
    }
    ~Answers() {
        CustomMessageBox::clear_answerer();
        FileDialogs::clear_answerer();
    }
};

QAction* action(QPushButton* button, const QString& text) {
    for (QAction* a : button->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Shows the page on DAY and waits for its first report.
bool show_page(ReportsWindow& page) {
    QSignalSpy applied(&page, &ReportsWindow::report_applied);
    page.resize(1366, 768);
    page.show();
    return QTest::qWaitForWindowExposed(&page) &&
           QTest::qWaitFor([&] { return !applied.isEmpty(); }, testsupport::WAIT_MS);
}

} // namespace

class TstReportExportPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<ExportResult>(); }
    void init() {
        ReportsWindow::set_clock([] { return QDateTime(DAY, QTime(18, 0)); });
    }
    void cleanup() { ReportsWindow::set_clock({}); }
    void button_on_every_tab_data();
    void button_on_every_tab();
    void export_holds_every_line_data() { VELMORA_BACKEND_ROWS(); }
    void export_holds_every_line();
    void cancel_from_progress_dialog();
    void failure_is_reported();
    void closed_chooser_does_nothing();
};

void TstReportExportPage::button_on_every_tab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("type");
    QTest::newRow("sales") << 0 << int(ReportType::Sales);
    QTest::newRow("purchase") << 1 << int(ReportType::Purchase);
    QTest::newRow("stock") << 2 << int(ReportType::Stock);
}

// "📤 Dışa Aktar" stands on its tab, whole at 1366×768, with the three formats in its menu.
void TstReportExportPage::button_on_every_tab() {
    QFETCH(int, tab);
    QFETCH(int, type);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    ReportsWindow page(SessionLocal(), 1);
    QVERIFY(show_page(page));
    page.tabs()->setCurrentIndex(tab);
    QPushButton* button = page.export_button(ReportType(type));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("📤 Dışa Aktar"));
    QVERIFY(page.tabs()->widget(tab)->isAncestorOf(button));
    QStringList texts;
    for (QAction* a : button->menu()->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{"CSV", "Excel (XLSX)", "PDF"}));
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), testsupport::WAIT_MS);
    QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
    QTemporaryDir dir;
    QVERIFY(page.grab().save(dir.filePath(QStringLiteral("tab.png"))));
    if (!qEnvironmentVariable("VELMORA_EXPORT_GRABS").isEmpty())
        page.grab().save(QStringLiteral("%1/export_tab_%2.png")
                             .arg(qEnvironmentVariable("VELMORA_EXPORT_GRABS"))
                             .arg(tab));
}

// An Excel export of the sales tab: the chooser offers a named file of that format, a name
// typed without its extension gets it, and the workbook holds every line of the period as
// plain SQL reads them, whatever the page's table holds.
void TstReportExportPage::export_holds_every_line() {
    const QString python = python_with(QStringLiteral("openpyxl"));
    REQUIRE_READER(python, "python3 with python3-openpyxl is missing");
    OPEN_BACKEND(fx);
    seed_day(fx);
    const Oracle o = oracle(fx, true);
    Answers answers;
    QTemporaryDir dir;
    answers.path = dir.filePath(QStringLiteral("gün sonu"));
    ReportsWindow page(SessionLocal(), 1);
    QVERIFY(show_page(page));
    QSignalSpy done(page.exporter(), &ReportExport::export_done);
    QAction* xlsx = action(page.export_button(ReportType::Sales), QStringLiteral("Excel (XLSX)"));
    QVERIFY(xlsx);
    xlsx->trigger();
    QCOMPARE(answers.requests.size(), 1);
    QCOMPARE(answers.requests[0].kind, FileDialogs::Kind::SaveFile);
    QVERIFY(answers.requests[0].dir.endsWith(
        QStringLiteral("/satis_raporu_2026-03-05_2026-03-05.xlsx")));
    QVERIFY(answers.requests[0].filter.contains(QStringLiteral("*.xlsx")));
    QVERIFY(page.exporter()->is_running() || !done.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, testsupport::WAIT_MS);
    const ExportResult r = done.first().first().value<ExportResult>();
    const QString path = dir.filePath(QStringLiteral("gün sonu.xlsx"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.path, path);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Başarılı"));
    QVERIFY(answers.boxes[0].message.contains(QDir::toNativeSeparators(path)));
    QVERIFY(!page.exporter()->progress_dialog());
    QVERIFY(page.export_button(ReportType::Sales)->isEnabled());
    QString error;
    const QJsonArray tables = read_tables(python, QStringLiteral("xlsx"), path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(table_named(tables, QStringLiteral("Satış Detayları"))["rows"].toArray().size(),
             o.lines.size());
}

// "İptal" in the progress dialog while the export runs: the buttons wait meanwhile, the box
// says nothing was written, and the old file of that name is as it was.
void TstReportExportPage::cancel_from_progress_dialog() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    seed_day(fx);
    Answers answers;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski");
    old.close();
    answers.path = path;
    ReportsWindow page(SessionLocal(), 1);
    QVERIFY(show_page(page));
    QSemaphore held, release;
    page.exporter()->set_step_hook([&] {
        held.release();
        release.acquire();
    });
    QSignalSpy done(page.exporter(), &ReportExport::export_done);
    action(page.export_button(ReportType::Purchase), QStringLiteral("CSV"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(held.available() == 1, testsupport::WAIT_MS);
    QVERIFY(!page.export_button(ReportType::Sales)->isEnabled());
    QVERIFY(!page.export_button(ReportType::Stock)->isEnabled());
    QProgressDialog* progress = page.exporter()->progress_dialog();
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), testsupport::WAIT_MS);
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("İptal"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    release.release(1000); // every later step goes on at once
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, testsupport::WAIT_MS);
    QVERIFY(done.first().first().value<ExportResult>().cancelled);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Bilgi"));
    QCOMPARE(answers.boxes[0].message,
             QStringLiteral("Dışa aktarma iptal edildi; dosya yazılmadı."));
    QCOMPARE(files_in(dir.path()), QStringList{QStringLiteral("rapor.csv")});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("eski"));
    QVERIFY(page.export_button(ReportType::Sales)->isEnabled());
}

// A folder that cannot take the file: an error box with the reason, and no file.
void TstReportExportPage::failure_is_reported() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    Answers answers;
    QTemporaryDir dir;
    answers.path = dir.filePath(QStringLiteral("yok/rapor.pdf"));
    ReportsWindow page(SessionLocal(), 1);
    QVERIFY(show_page(page));
    QSignalSpy done(page.exporter(), &ReportExport::export_done);
    action(page.export_button(ReportType::Stock), QStringLiteral("PDF"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, testsupport::WAIT_MS);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes[0].title, QStringLiteral("Hata"));
    QVERIFY2(answers.boxes[0].message.startsWith(QStringLiteral("Rapor dışa aktarılamadı:\n")) &&
                 answers.boxes[0].message.contains(QStringLiteral("yazılamıyor")),
             qPrintable(answers.boxes[0].message));
    QVERIFY(files_in(dir.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("yok"))));
}

// Closing the chooser starts nothing and says nothing.
void TstReportExportPage::closed_chooser_does_nothing() {
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    Answers answers;
    ReportsWindow page(SessionLocal(), 1);
    QVERIFY(show_page(page));
    action(page.export_button(ReportType::Sales), QStringLiteral("CSV"))->trigger();
    QCOMPARE(answers.requests.size(), 1);
    QVERIFY(!page.exporter()->is_running());
    QVERIFY(!page.exporter()->progress_dialog());
    QVERIFY(answers.boxes.isEmpty());
}

QTEST_MAIN(TstReportExportPage)
#include "tst_report_export_page.moc"
