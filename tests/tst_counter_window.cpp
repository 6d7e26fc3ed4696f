// The counter inside the main window: the cart's height on small screens, the checkout key on
// its button, and the exit button's question while the cart holds pieces.
#include "admin_user.h"
#include "test_support.h"
#include "database/db_connection.h"
#include "database/init_db.h"
#include "models/product.h"
#include "ui/cart_model.h"
#include "ui/custom_message_box.h"
#include "ui/main_window.h"
#include "ui/pos_window.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLayout>
#include <QMetaEnum>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Nothing listens here, so a rate fetch fails at once.
const QString DEAD_URL = QStringLiteral("http://127.0.0.1:1/api");

RatesRecord has_rates() {
    RatesRecord r;
    r.insert(QStringLiteral("HAS"), RateEntry{QString(), QString(), 2940.45, 2950.45});
    return r;
}

UserInfo admin() {
    return testsupport::admin_user(QStringLiteral("demo.admin"));
}

// The window as it opens on a 1366 x 768 screen, whatever the test platform's screen is, with
// the ticks left to the test.
std::unique_ptr<MainWindow> make_window(const UserInfo& info = admin()) {
    auto w = std::make_unique<MainWindow>(info, has_rates(), nullptr, DEAD_URL);
    w->timer()->stop();
    w->resize(1366, 768);
    return w;
}

} // namespace

// The tests share one database, opened by initTestCase(), which QTest runs before the others. The
// other tests build a window of their own, so no cart or mode carries over.
class TstCounterWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void logout_with_cart_asks_data();
    void logout_with_cart_asks();
    void checkout_key_on_tooltip();
    void cart_shows_four_rows_data();
    void cart_shows_four_rows();

private:
    // A member, so that the folder outlives the tests that use the database in it; its destructor
    // removes the folder with the file.
    QTemporaryDir dir_;
};

void TstCounterWindow::initTestCase() {
    QVERIFY(dir_.isValid());
    db_manager.init_db(QStringLiteral("sqlite:///") + dir_.filePath(QStringLiteral("cw.db")));
    schema::init_db();
}

// An answer without a value stands for a box closed without a button. In the first row it goes
// unused, since no box may appear there.
void TstCounterWindow::logout_with_cart_asks_data() {
    QTest::addColumn<bool>("cart");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("empty cart, no question") << false << std::optional<QString>() << true;
    QTest::newRow("cart, Evet") << true << std::optional<QString>(QStringLiteral("Evet")) << true;
    QTest::newRow("cart, Hayır") << true << std::optional<QString>(QStringLiteral("Hayır"))
                                 << false;
    QTest::newRow("cart, box closed") << true << std::optional<QString>() << false;
}

// "ÇIKIŞ YAP" drops a cart only when the cashier says so; the harmless answer comes first.
void TstCounterWindow::logout_with_cart_asks() {
    QFETCH(bool, cart);
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, closed);
    // One entry per box shown: title, message, icon name, the buttons in order and last the
    // default button. The comparison below reads them in that order.
    QList<QStringList> asked;
    CustomMessageBox::set_answerer([&](CustomMessageBox& box) -> std::optional<QString> {
        asked << QStringList{box.title(), box.message(),
                             QString::fromLatin1(QMetaEnum::fromType<CustomMessageBox::Kind>()
                                                     .valueToKey(int(box.icon_type())))} +
                     box.buttons() + QStringList{box.default_button()};
        return answer;
    });
    // The answerer holds references to `asked` and `answer`, and a failed check leaves the
    // function early, so the guard has to clear it. It stands before the window, so the window is
    // destroyed while the answerer is still in place.
    const auto restore = qScopeGuard([] { CustomMessageBox::clear_answerer(); });
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (cart) {
        Product piece;
        piece.barcode = QStringLiteral("BIL-1");
        piece.name = QStringLiteral("Burma Bilezik");
        piece.category = QStringLiteral("Bilezik");
        w->pos_window()->add_to_cart(piece, 1000.0, 1);
    }
    // Found by its object name, so the name has to stay. The next check does not wait: the
    // question, its answer and the closing have to be over when the click returns.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnLogout")), Qt::LeftButton);
    QCOMPARE(w->isVisible(), !closed);
    // With an empty cart nothing was recorded, and asked[0] below would be out of range.
    if (!cart) {
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0], QStringList({"Onay",
                                    "Sepette ürün var. Çıkış yapılırsa sepet silinir.\n"
                                    "Çıkmak istiyor musunuz?",
                                    "Question", "Hayır", "Evet", "Hayır"}));
    if (!closed) QCOMPARE(w->pos_window()->cart_model()->rowCount(), 1);
}

void TstCounterWindow::checkout_key_on_tooltip() {
    auto w = make_window();
    POSWindow* page = w->pos_window();
    // One window goes through both modes, so the key also has to survive a tooltip that changes
    // with the mode.
    for (const char* mode : {"SALE", "PURCHASE"}) {
        page->set_mode(*transaction_mode_from_text(QString::fromLatin1(mode)));
        QVERIFY2(page->checkout_button()->toolTip().contains(QStringLiteral("F12")),
                 qPrintable(page->checkout_button()->toolTip()));
    }
}

void TstCounterWindow::cart_shows_four_rows_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("mode");
    for (const char* mode : {"SALE", "PURCHASE"}) {
        QTest::addRow("1024x600 %s", mode) << QSize(1024, 600) << QString::fromLatin1(mode);
        QTest::addRow("1366x768 %s", mode) << QSize(1366, 768) << QString::fromLatin1(mode);
    }
}

// At the smallest screen the counter is made for, the cart shows four lines whole, so the
// cashier sees a typical sale without scrolling.
void TstCounterWindow::cart_shows_four_rows() {
    QFETCH(QSize, size);
    QFETCH(QString, mode);
    // Row heights and margins depend on the style sheet, so the cart is measured with the theme
    // on; the guard takes it off again for the other tests.
    qApp->setStyleSheet(WHITE_GOLD_THEME);
    const auto unthemed = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    auto w = make_window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    POSWindow* page = w->pos_window();
    page->set_mode(*transaction_mode_from_text(mode));
    for (int i = 1; i <= 4; ++i) {
        Product piece;
        piece.barcode = QStringLiteral("BIL-%1").arg(i);
        piece.name = QStringLiteral("Burma Bilezik %1").arg(i);
        piece.category = QStringLiteral("Bilezik");
        page->add_to_cart(piece, 1000.0 * i, 1);
    }
    w->resize(size);
    // A window whose minimum is larger than `size` would not shrink to it, and the wait would time
    // out here.
    QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, testsupport::WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(page->layout()->minimumSize().height() <= page->height(), testsupport::WAIT_MS);
    // Settled: the layout has placed its parts for the page's final size.
    page->layout()->activate();
    QTRY_COMPARE_WITH_TIMEOUT(page->layout()->geometry(), page->rect(), testsupport::WAIT_MS);
    QTableView* cart = page->cart_table();
    // Whether row 3, counted from 0, lies fully inside the viewport. Without a fourth row the
    // index is invalid and its rectangle null, which contains() rejects, so a missing line cannot
    // pass.
    const auto fourth_whole = [&] {
        return cart->viewport()->rect().contains(cart->visualRect(cart->model()->index(3, 0)));
    };
    QTRY_VERIFY_WITH_TIMEOUT(fourth_whole(), testsupport::WAIT_MS);
    const QRect viewport = cart->viewport()->rect();
    // A view scrolled down could show the fourth line whole with the first one cut off, so rows 0
    // to 3 are checked against the same viewport.
    for (int row = 0; row < 4; ++row) {
        const QRect r = cart->visualRect(cart->model()->index(row, 0));
        QVERIFY2(viewport.contains(r),
                 qPrintable(QStringLiteral("row %1 at y %2, h %3; viewport %4 high")
                                .arg(row)
                                .arg(r.y())
                                .arg(r.height())
                                .arg(viewport.height())));
    }
}

// QTEST_MAIN creates the QApplication that widgets need; the .moc line follows because the
// Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TstCounterWindow)
#include "tst_counter_window.moc"
