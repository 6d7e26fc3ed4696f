// What every window shares: Qt's standard texts in Turkish, and arrows on the theme's combo
// boxes and spin boxes.
#include "database/db_connection.h"
#include "database/init_db.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "ui/manual_product_dialog.h"
#include "ui/startup_sequence.h"
#include "ui/theme.h"
#include "ui/translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Our arrows are gold (#B8860B) or, when off, pale gold; the grey borders and the cream and
// white faces around them are not.
bool is_arrow_pixel(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return r - b > 40 && r > g;
}

// Counts arrow pixels in the given rectangle of the widget's own rendering.
int arrow_pixels(QWidget* w, const QRect& area) {
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.rect().contains(x, y) && is_arrow_pixel(img.pixel(x, y))) ++n;
    return n;
}

// Every combo box shows an arrow at its right end; every spin box with buttons one in
// the upper and one in the lower half of its right end.
[[nodiscard]] bool verify_arrows_in(QWidget* top) {
    top->resize(top->sizeHint().expandedTo(QSize(400, 300)));
    top->show();
    VERIFY_OR_FALSE(QTest::qWaitForWindowExposed(top));
    const auto combos = top->findChildren<QComboBox*>();
    for (QComboBox* c : combos) {
        if (!c->isVisible()) continue;
        // Inside the border, which turns gold when focused.
        const QRect strip(c->width() - 26, 3, 22, c->height() - 6);
        VERIFY2_OR_FALSE(arrow_pixels(c, strip) > 10,
                         qPrintable(c->objectName() + " combo has no arrow"));
    }
    const auto spins = top->findChildren<QAbstractSpinBox*>();
    for (QAbstractSpinBox* s : spins) {
        if (!s->isVisible() || s->buttonSymbols() == QAbstractSpinBox::NoButtons) continue;
        const int h = s->height();
        VERIFY2_OR_FALSE(arrow_pixels(s, QRect(s->width() - 22, 3, 19, h / 2 - 3)) > 6,
                         qPrintable(s->objectName() + " spin box has no up arrow"));
        VERIFY2_OR_FALSE(arrow_pixels(s, QRect(s->width() - 22, h / 2, 19, h - h / 2 - 3)) > 6,
                         qPrintable(s->objectName() + " spin box has no down arrow"));
    }
    return true;
}

} // namespace

class TstLook : public QObject {
    Q_OBJECT
private slots:
    void init() { qApp->setStyleSheet(WHITE_GOLD_THEME); }
    void standard_buttons_turkish_after_start();
    void missing_translation_is_not_fatal();
    void arrows_on_plain_widgets();
    void arrows_in_manual_product_dialog();
    void arrows_on_every_page_of_main_window();
};

void TstLook::standard_buttons_turkish_after_start() {
    if (!QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
             .exists(QStringLiteral("qtbase_tr.qm")))
        QSKIP("Qt's Turkish translation (qt6-translations-l10n) is not installed");
    {
        StartupSequence startup;
        startup.start();
    }
    QInputDialog dialog;
    dialog.setComboBoxItems({QStringLiteral("a"), QStringLiteral("b")});
    dialog.show(); // lays out its buttons
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QString("Tamam"));
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QString("İptal"));
}

void TstLook::missing_translation_is_not_fatal() {
    QTemporaryDir empty;
    QVERIFY(!translations::install_turkish({empty.path(), QStringLiteral("/nonexistent/tr")}));
}

void TstLook::arrows_on_plain_widgets() {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Bilezik"), QStringLiteral("Yüzük")});
    auto* spin = new QSpinBox;
    spin->setRange(0, 10);
    spin->setValue(5);
    auto* dspin = new QDoubleSpinBox;
    dspin->setValue(1.5);
    auto* date = new QDateEdit(QDate(2026, 12, 20));
    auto* at_max = new QSpinBox; // the up arrow is "off" but still drawn
    at_max->setRange(0, 3);
    at_max->setValue(3);
    for (QWidget* w :
         {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin), static_cast<QWidget*>(dspin),
          static_cast<QWidget*>(date), static_cast<QWidget*>(at_max)})
        layout->addWidget(w);
    QVERIFY(verify_arrows_in(&page));
}

void TstLook::arrows_in_manual_product_dialog() {
    ManualProductDialog dialog(nullptr);
    QVERIFY(verify_arrows_in(&dialog));
}

// Every page of the main window, each shown in turn as its navigation button shows it.
void TstLook::arrows_on_every_page_of_main_window() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    db_manager.init_db(QStringLiteral("sqlite:///") + dir.filePath(QStringLiteral("look.db")));
    schema::init_db();
    const auto close_session = qScopeGuard([] { SessionLocal().close(); });
    MainWindow w(UserInfo{.role = "admin"}, RatesRecord{}, nullptr,
                 QStringLiteral("http://127.0.0.1:1/api"));
    w.timer()->stop();
    for (int page = 0; page < w.stack()->count(); ++page) {
        w.stack()->setCurrentIndex(page);
        QVERIFY(verify_arrows_in(&w));
        if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("page %1").arg(page)));
    }
}

QTEST_MAIN(TstLook)
#include "tst_look.moc"
