// The counter while its server keeps it waiting: the scan lookup, the coin press and the
// checkout run on a thread of their own, so a timer on the UI thread keeps ticking and the
// page keeps repainting while the relay holds the server's answer at each statement in turn;
// meanwhile the cart is locked (a scan during a checkout is refused and named, scans during a
// lookup wait their turn in order), and once the answer comes the work is done exactly once.
// A stall past the time limits is reported with the cart kept, and then settled. On SQLite,
// which the relay cannot stall, the same flows run through the worker.
#include "admin_user.h"
#include "tst_fault_fixture.h"
#include "tst_pos_fixture.h"
#include "ui/main_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

using namespace postest;

namespace {

const QString SOLD = QStringLiteral("Satış işlemi başarıyla tamamlandı.");

// The longest gap between the ticks of a 10 ms timer on the UI thread.
class TickGaps {
public:
    TickGaps() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            ++ticks_;
        });
        clock_.start();
        timer_.start();
    }
    qint64 longest() const { return longest_; }
    int ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A scan as the scanner sends it, without waiting for its lookup.
void scan_now(POSWindow& page, const QString& code) {
    page.barcode_input()->setText(code);
    QTest::keyClick(page.barcode_input(), Qt::Key_Return);
}

QStringList cart_codes(const POSWindow& page) {
    QStringList out;
    for (int r = 0; r < cart_rows(page); ++r)
        out << cell(page, r, POSWindow::COL_BARCODE);
    return out;
}

void add_pieces(DbFixture& db) {
    for (const auto& [code, name] :
         {std::pair{"KOL-1", "Kolye"}, {"BIL-1", "Burma Bilezik"}, {"YUZ-1", "Yüzük"}})
        db.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                   "weight_gr, base_purity, labor_milyem, stock_quantity) VALUES "
                                   "(1, ?, ?, 'Kolye', 2.0, 0.916, 0.0, 10)"),
                    {QString::fromLatin1(code), QString::fromUtf8(name)});
}

// The counter page shown, through the relay, with every box answered and recorded.
struct Counter {
    explicit Counter(FaultFixture& fx) : fx_(fx), page(SessionLocal(), 1) {
        add_pieces(fx.db);
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type()});
            return box.buttons().value(0);
        });
        page.resize(1200, 800);
        page.show();
        page.update_rates(shop_rates());
    }
    ~Counter() { CustomMessageBox::clear_answerer(); }

    // The relay has seen the last connection closed, so the next commands are numbered from
    // 0 the same way in every run.
    bool quiet() {
        const bool closed = QTest::qWaitFor(
            [&] {
                const QVector<FaultProxy::Command> seen = fx_.proxy->commands();
                return seen.isEmpty() || seen.last().type == 0x01;
            },
            testsupport::WAIT_MS);
        fx_.proxy->reset_log();
        return closed;
    }

    // Two pieces in the cart, the relay's count started afresh.
    bool fill() {
        scan(page, QStringLiteral("KOL-1"));
        scan(page, QStringLiteral("BIL-1"));
        return quiet() && cart_rows(page) == 2;
    }

    FaultFixture& fx_;
    QList<ShownBox> boxes;
    POSWindow page;
};

QString describe(const FaultProxy::Command& c) {
    return QStringLiteral("%1 %2 %3")
        .arg(c.index, 2, 10, QLatin1Char('0'))
        .arg(c.type, 2, 16, QLatin1Char('0'))
        .arg(QString::fromUtf8(c.text).simplified().left(30));
}

// The commands after which the client waits for an answer: a stall there holds the work.
QVector<FaultProxy::Command> awaited(QVector<FaultProxy::Command> commands) {
    // COM_STMT_CLOSE and COM_QUIT get no answer; at the end nothing waits behind them.
    while (!commands.isEmpty() && (commands.last().type == 0x19 || commands.last().type == 0x01))
        commands.removeLast();
    return commands;
}

} // namespace

class TstCounterBusy : public QObject {
    Q_OBJECT

    QVector<FaultProxy::Command> checkout_commands_;
    qint64 longest_gap_ = 0;
    QString longest_where_;

    void note_gap(const TickGaps& gaps, const QString& where) {
        qInfo("longest UI-thread gap, %s: %lld ms", qPrintable(where), gaps.longest());
        if (gaps.longest() > longest_gap_) {
            longest_gap_ = gaps.longest();
            longest_where_ = where;
        }
    }

private slots:
    void initTestCase();
    void checkout_stalled_at_each_statement_data();
    void checkout_stalled_at_each_statement();
    void stall_past_time_limit_data();
    void stall_past_time_limit();
    void scan_lookup_stalled();
    void coin_press_stalled();
    void flows_through_the_worker_data() { VELMORA_BACKEND_ROWS(); }
    void flows_through_the_worker();
    void logout_waits_for_running_checkout_data() { VELMORA_BACKEND_ROWS(); }
    void logout_waits_for_running_checkout();
    void cleanupTestCase();
};

void TstCounterBusy::initTestCase() {
    if (testsupport::mysql_server_url().isEmpty()) return;
    // The commands of one clean checkout, to stall at each of them in turn.
    FaultFixture fx;
    QVERIFY2(fx.db.error.isEmpty(), qPrintable(fx.db.error));
    Counter c(fx);
    QVERIFY(c.fill());
    press(c.page, c.page.checkout_button());
    QCOMPARE(c.boxes.size(), 1);
    QVERIFY2(c.boxes[0].message.startsWith(SOLD), qPrintable(c.boxes[0].message));
    checkout_commands_ = awaited(fx.proxy->commands());
    QVERIFY(checkout_commands_.size() > 5);
}

void TstCounterBusy::checkout_stalled_at_each_statement_data() {
    QTest::addColumn<int>("index");
    if (checkout_commands_.isEmpty()) QTest::newRow("no server") << -1;
    for (const FaultProxy::Command& c : checkout_commands_)
        QTest::addRow("%s", qPrintable(describe(c))) << c.index;
}

void TstCounterBusy::checkout_stalled_at_each_statement() {
    QFETCH(int, index);
    OPEN_FAULTS(fx);
    Counter c(fx);
    QVERIFY(c.fill());
    PaintCounter paints(&c.page);

    fx.proxy->cut_at(index, FaultProxy::Cut::Stall);
    TickGaps gaps;
    QTest::mouseClick(c.page.checkout_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fx.proxy->fired(), testsupport::WAIT_MS);

    // Held by the server: busy, locked, and the window still paints and its timers tick.
    QVERIFY(c.page.busy());
    QVERIFY(!c.page.checkout_button()->isEnabled());
    QCOMPARE(c.page.checkout_button()->text(), QStringLiteral("İşleniyor..."));
    QCOMPARE(c.page.cart_table()->cursor().shape(), Qt::WaitCursor);
    QVERIFY(!c.page.clear_button()->isEnabled());
    QVERIFY(!c.page.purchase_mode_button()->isEnabled());
    QVERIFY(!coin_button(c.page, QStringLiteral("Yeni Çeyrek"))->isEnabled());
    scan_now(c.page, QStringLiteral("YUZ-1"));
    QVERIFY2(c.page.status_label()->text().contains(QStringLiteral("YUZ-1")),
             qPrintable(c.page.status_label()->text()));
    QVERIFY(!c.page.cart_model()->setData(c.page.cart_model()->index(0, POSWindow::COL_QTY),
                                          QStringLiteral("3")));
    c.page.process_checkout(); // a second press is not taken
    QCOMPARE(cart_codes(c.page), (QStringList{"KOL-1", "BIL-1"}));
    const int painted = paints.count;
    c.page.update();
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > painted, testsupport::WAIT_MS);
    const int ticked = gaps.ticks();
    QTRY_VERIFY_WITH_TIMEOUT(gaps.ticks() >= ticked + 30, testsupport::WAIT_MS);
    QVERIFY(c.page.busy());
    QCOMPARE(c.boxes.size(), 0);

    fx.proxy->resume();
    QVERIFY(settled(c.page));
    note_gap(gaps, QStringLiteral("checkout stalled at ") +
                       describe(checkout_commands_.value(index, FaultProxy::Command{})));
    QCOMPARE(c.boxes.size(), 1);
    QVERIFY2(c.boxes[0].message.startsWith(SOLD), qPrintable(c.boxes[0].message));
    QCOMPARE(fx.count(QStringLiteral("sales")), 1);
    QCOMPARE(fx.count(QStringLiteral("sale_items")), 2);
    QCOMPARE(fx.count(QStringLiteral("operation_keys")), 1);
    // The refused scan went into no cart.
    QCOMPARE(fx.db
                 .scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE barcode = "
                                        "'YUZ-1'"))
                 .toInt(),
             10);
    QCOMPARE(cart_rows(c.page), 0);
    QVERIFY(c.page.checkout_button()->isEnabled());
    QCOMPARE(c.page.checkout_button()->text(), QStringLiteral("SATIŞI TAMAMLA"));
    QCOMPARE(c.page.cart_table()->cursor().shape(), Qt::ArrowCursor);
}

void TstCounterBusy::stall_past_time_limit_data() {
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<bool>("unknown"); // the outcome cannot be known: the cart stays locked
    QTest::addColumn<bool>("stored");
    // Before the transaction nothing can be stored. Inside it the lookup of the key, through
    // the same stalled server, fails too, so nobody knows until the server answers again.
    QTest::newRow("at the connection's first statement")
        << QByteArray("SET NAMES") << false << false;
    QTest::newRow("at the first read of the transaction")
        << QByteArray("SELECT id, stock_quantity") << true << false;
    QTest::newRow("at the commit") << QByteArray("COMMIT") << true << true;
}

void TstCounterBusy::stall_past_time_limit() {
    QFETCH(QByteArray, statement);
    QFETCH(bool, unknown);
    QFETCH(bool, stored);
    OPEN_FAULTS(fx, SHORT_TIMEOUTS);
    Counter c(fx);
    QVERIFY(c.fill());

    fx.proxy->cut_at_statement(statement, FaultProxy::Cut::Stall);
    TickGaps gaps;
    QElapsedTimer waited;
    waited.start();
    QTest::mouseClick(c.page.checkout_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.boxes.size() == 1, testsupport::WAIT_MS);
    qInfo("stalled checkout (%s) reported after %lld ms (time limits: %s)", statement.constData(),
          waited.elapsed(), qPrintable(SHORT_TIMEOUTS));
    QVERIFY(settled(c.page));
    note_gap(gaps,
             QStringLiteral("checkout past the time limit at ") + QString::fromLatin1(statement));

    QCOMPARE(c.boxes[0].title, QStringLiteral("Hata"));
    QVERIFY2(c.boxes[0].message.contains(QStringLiteral("yanıt vermedi")),
             qPrintable(c.boxes[0].message));
    // The cart is kept, and locked while nobody knows whether it is stored.
    QCOMPARE(cart_codes(c.page), (QStringList{"KOL-1", "BIL-1"}));
    QCOMPARE(c.page.checkout_unsettled(), unknown);
    QCOMPARE(c.boxes[0].message.contains(QStringLiteral("doğrulanamadı")), unknown);
    QCOMPARE(fx.count(QStringLiteral("sales")), stored ? 1 : 0);
    QVERIFY(c.page.checkout_button()->isEnabled());

    // The server answers again: the cart is settled, one sale in the end.
    fx.proxy->resume();
    if (unknown) {
        press(c.page, c.page.clear_button());
        QCOMPARE(c.boxes.size(), 2);
        QVERIFY2(c.boxes[1].message.startsWith(stored
                                                   ? QStringLiteral("Önceki satış kaydedildi")
                                                   : QStringLiteral("Önceki işlem kaydedilmedi")),
                 qPrintable(c.boxes[1].message));
        QCOMPARE(cart_rows(c.page), 0);
    }
    if (!stored) {
        if (unknown) {
            scan(c.page, QStringLiteral("KOL-1"));
            scan(c.page, QStringLiteral("BIL-1"));
        }
        press(c.page, c.page.checkout_button());
        QVERIFY2(c.boxes.last().message.startsWith(SOLD), qPrintable(c.boxes.last().message));
    }
    QCOMPARE(cart_rows(c.page), 0);
    QCOMPARE(fx.count(QStringLiteral("sales")), 1);
    QCOMPARE(fx.count(QStringLiteral("sale_items")), 2);
}

void TstCounterBusy::scan_lookup_stalled() {
    OPEN_FAULTS(fx);
    Counter c(fx);
    // One lookup first, to know which of its commands reads the piece (each lookup runs on a
    // fresh connection, so the next one sends the same commands).
    QVERIFY(c.quiet());
    scan(c.page, QStringLiteral("YUZ-1"));
    QCOMPARE(cart_rows(c.page), 1);
    int read_at = -1;
    for (const FaultProxy::Command& cmd : fx.proxy->commands())
        if (read_at < 0 && cmd.text.contains("FROM products")) read_at = cmd.index;
    QVERIFY(read_at >= 0);
    QVERIFY(c.quiet());
    c.page.clear_cart();

    fx.proxy->cut_at(read_at, FaultProxy::Cut::Stall);
    TickGaps gaps;
    press_keys(c.page, {"2"});
    scan_now(c.page, QStringLiteral("KOL-1"));
    QTRY_VERIFY_WITH_TIMEOUT(fx.proxy->fired(), testsupport::WAIT_MS);
    QVERIFY(c.page.busy());
    QVERIFY(c.page.status_label()->text().startsWith(QStringLiteral("Ürün aranıyor...")));
    // The scanner's next codes wait their turn; a coin press and the checkout are not taken.
    scan_now(c.page, QStringLiteral("BIL-1"));
    scan_now(c.page, QStringLiteral("YOK-1"));
    QVERIFY2(c.page.status_label()->text().contains(QStringLiteral("sırada 2 barkod")),
             qPrintable(c.page.status_label()->text()));
    QVERIFY(!coin_button(c.page, QStringLiteral("Yeni Çeyrek"))->isEnabled());
    c.page.add_sarrafiye_to_cart(QStringLiteral("Yeni Çeyrek"));
    c.page.process_checkout();
    const int ticked = gaps.ticks();
    QTRY_VERIFY_WITH_TIMEOUT(gaps.ticks() >= ticked + 30, testsupport::WAIT_MS);
    QCOMPARE(cart_rows(c.page), 0);

    fx.proxy->resume();
    QVERIFY(settled(c.page));
    note_gap(gaps, QStringLiteral("scan lookup stalled"));
    // In the order scanned, the first with the keypad's quantity; the unknown code is told.
    QCOMPARE(cart_codes(c.page), (QStringList{"KOL-1", "BIL-1"}));
    QCOMPARE(cell(c.page, 0, POSWindow::COL_QTY), QStringLiteral("2"));
    QCOMPARE(cell(c.page, 1, POSWindow::COL_QTY), QStringLiteral("1"));
    QCOMPARE(c.boxes.size(), 1);
    QCOMPARE(c.boxes[0].message, QStringLiteral("YOK-1 barkodlu ürün bulunamadı!"));
    QCOMPARE(fx.count(QStringLiteral("sales")), 0);
    QCOMPARE(fx.db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'Yeni "
                                        "Çeyrek'"))
                 .toInt(),
             0);
}

void TstCounterBusy::coin_press_stalled() {
    OPEN_FAULTS(fx);
    Counter c(fx);
    QVERIFY(c.quiet());
    fx.proxy->cut_at_statement("INSERT INTO products", FaultProxy::Cut::Stall);
    TickGaps gaps;
    QTest::mouseClick(coin_button(c.page, QStringLiteral("Yeni Çeyrek")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fx.proxy->fired(), testsupport::WAIT_MS);
    QVERIFY(c.page.busy());
    QCOMPARE(c.page.status_label()->text(), QStringLiteral("Sarrafiye ekleniyor..."));
    QVERIFY(!coin_button(c.page, QStringLiteral("Yeni Çeyrek"))->isEnabled());
    QVERIFY(!c.page.checkout_button()->isEnabled());
    scan_now(c.page, QStringLiteral("KOL-1"));
    const int ticked = gaps.ticks();
    QTRY_VERIFY_WITH_TIMEOUT(gaps.ticks() >= ticked + 30, testsupport::WAIT_MS);
    QCOMPARE(cart_rows(c.page), 0);

    fx.proxy->resume();
    QVERIFY(settled(c.page));
    note_gap(gaps, QStringLiteral("coin press stalled"));
    QCOMPARE(c.boxes.size(), 0);
    QCOMPARE(cart_rows(c.page), 2);
    QCOMPARE(cell(c.page, 0, POSWindow::COL_NAME), QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(cell(c.page, 1, POSWindow::COL_BARCODE), QStringLiteral("KOL-1"));
    QCOMPARE(fx.db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'Yeni "
                                        "Çeyrek'"))
                 .toInt(),
             1);
    QCOMPARE(fx.count(QStringLiteral("operation_keys")), 1);
}

void TstCounterBusy::flows_through_the_worker() {
    PosFixture fx;
    POS_OPEN(fx);
    add_pieces(fx.db());
    POSWindow page(fx.session(), 1);
    page.update_rates(shop_rates());

    // Scans faster than the lookups: taken in order.
    scan_now(page, QStringLiteral("KOL-1"));
    QVERIFY(page.busy());
    QVERIFY(!page.checkout_button()->isEnabled());
    scan_now(page, QStringLiteral("BIL-1"));
    QVERIFY(settled(page));
    QCOMPARE(cart_codes(page), (QStringList{"KOL-1", "BIL-1"}));
    QTest::mouseClick(coin_button(page, QStringLiteral("Yeni Çeyrek")), Qt::LeftButton);
    QVERIFY(page.busy());
    scan_now(page, QStringLiteral("YUZ-1"));
    QVERIFY(settled(page));
    QCOMPARE(cart_codes(page), (QStringList{"KOL-1", "BIL-1", "CY-1", "YUZ-1"}));

    // A scan during the checkout is refused and named; the cart stored is the one shown.
    QTest::mouseClick(page.checkout_button(), Qt::LeftButton);
    QVERIFY(page.busy());
    QCOMPARE(page.checkout_button()->text(), QStringLiteral("İşleniyor..."));
    scan_now(page, QStringLiteral("KOL-1"));
    QVERIFY(page.status_label()->text().contains(QStringLiteral("KOL-1")));
    QVERIFY(settled(page));
    QCOMPARE(fx.boxes.size(), 1);
    QVERIFY2(fx.boxes[0].message.startsWith(SOLD), qPrintable(fx.boxes[0].message));
    QCOMPARE(fx.count("sales"), 1);
    QCOMPARE(fx.count("sale_items"), 4);
    QCOMPARE(cart_rows(page), 0);
    QVERIFY(page.status_label()->text().contains(QStringLiteral("KOL-1")));
    QCOMPARE(page.checkout_button()->text(), QStringLiteral("SATIŞI TAMAMLA"));
    // The next scan starts the next cart and the note goes.
    scan(page, QStringLiteral("KOL-1"));
    QCOMPARE(cart_codes(page), QStringList{"KOL-1"});
    QVERIFY(page.status_label()->text().isEmpty());
}

// "ÇIKIŞ YAP" while a checkout runs would leave the cashier without its outcome: refused.
void TstCounterBusy::logout_waits_for_running_checkout() {
    PosFixture fx;
    POS_OPEN(fx);
    add_pieces(fx.db());
    // Nothing listens there, so a rate fetch fails at once.
    MainWindow w(testsupport::admin_user(QStringLiteral("kasa")), shop_rates(), nullptr,
                 QStringLiteral("http://127.0.0.1:1/api"));
    w.timer()->stop();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    POSWindow& page = *w.pos_window();
    scan(page, QStringLiteral("KOL-1"));
    QCOMPARE(cart_rows(page), 1);

    QTest::mouseClick(page.checkout_button(), Qt::LeftButton);
    QVERIFY(page.busy());
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnLogout")), Qt::LeftButton);
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QStringLiteral("Uyarı"));
    QVERIFY(w.isVisible());

    QVERIFY(settled(page));
    QCOMPARE(fx.boxes.size(), 2);
    QVERIFY2(fx.boxes[1].message.startsWith(SOLD), qPrintable(fx.boxes[1].message));
    QCOMPARE(fx.count("sales"), 1);
    // Once it has ended, the empty cart lets the cashier go without a question.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnLogout")), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(fx.boxes.size(), 2);
}

void TstCounterBusy::cleanupTestCase() {
    if (!longest_where_.isEmpty())
        qInfo("longest UI-thread gap over all stalls: %lld ms (%s)", longest_gap_,
              qPrintable(longest_where_));
}

QTEST_MAIN(TstCounterBusy)
#include "tst_counter_busy.moc"
