// The counter after a checkout whose outcome is unknown (its COMMIT was cut and so was the
// lookup of its key), with the sale in fact stored or not: the cashier edits the cart, presses
// with the connection cut again before the transaction begins, meets a refused or a turned-away
// reconnect, or empties the cart. Every case ends with exactly the cart the cashier last saw
// stored once, or with nothing stored and the cashier told so; what is stored is always read
// from the database.
#include "database/queries.h"
#include "test_support.h"
#include "tst_counter_wait.h"
#include "tst_relayed_fixture.h"
#include "ui/custom_message_box.h"
#include "ui/pos_window.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString SOLD = QStringLiteral("Satış işlemi başarıyla tamamlandı.");
const QString UNKNOWN = QStringLiteral("doğrulanamadı");
const QString KEPT =
    QStringLiteral("Sepet korundu: tekrar denediğinizde işlem iki kez kaydedilmez.");
const QString LOCKED = QStringLiteral("sepet değiştirilemez");
// The lookup of a key; the connection's own statements ("SET ...", "SELECT 1") differ.
const QByteArray LOOKUP = "SELECT id, shop_id, op_key";

struct Box {
    QString title;
    QString message;
};

// A line as the cashier sees it and as the database must hold it.
using Lines = QList<QPair<QString, int>>; // barcode, quantity

RatesRecord rates() {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", 95.0, 100.0});
    return r;
}

// How the cases ended, over the whole executable. The last three must stay 0.
struct Tally {
    int attempts = 0;
    int stored_once = 0;
    int not_stored = 0;
    int unknown_shown = 0;
    int definite_though_stored = 0;
    int stored_twice = 0;
    int differs = 0;
};

// The counter page through the relay, three pieces in stock, every box answered and kept.
class Counter {
public:
    explicit Counter(Relayed& fx, Tally& tally) : fx_(fx), tally_(tally) {
        for (const auto& [code, name] :
             {std::pair{"KOL-1", "Kolye"}, {"BIL-1", "Burma Bilezik"}, {"YUZ-1", "Yüzük"}})
            fx.db.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, "
                                          "category, weight_gr, base_purity, labor_milyem, "
                                          "stock_quantity) VALUES (1, ?, ?, 'Kolye', 2.0, 0.916, "
                                          "0.0, 10)"),
                           {QString::fromLatin1(code), QString::fromUtf8(name)});
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message()});
            return box.buttons().value(0);
        });
        page.update_rates(rates());
    }
    ~Counter() { CustomMessageBox::clear_answerer(); }

    void scan(const QString& code, int quantity = 1) {
        if (quantity > 1) QTest::mouseClick(page.keypad_buttons().at(quantity - 1), Qt::LeftButton);
        page.barcode_input()->setText(code);
        QTest::keyClick(page.barcode_input(), Qt::Key_Return);
        (void)postest::settled(page);
    }

    Lines shown() const {
        Lines out;
        for (int r = 0; r < page.cart_model()->rowCount(); ++r)
            out << qMakePair(page.cart_model()->row_at(r).barcode,
                             page.cart_model()->row_at(r).pieces.value_or(-1));
        return out;
    }

    // The lines of every stored sale, in order.
    QList<Lines> stored() const {
        QList<Lines> out;
        QMap<qint64, Lines> by_sale;
        for (const QVariantList& row :
             fx_.db.rows(QStringLiteral("SELECT s.id, p.barcode, i.quantity FROM sales s JOIN "
                                        "sale_items i ON i.sale_id = s.id JOIN products p ON "
                                        "p.id = i.product_id ORDER BY s.id, i.id")))
            by_sale[row[0].toLongLong()] << qMakePair(row[1].toString(), row[2].toInt());
        const int sales = fx_.db.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt();
        for (const Lines& lines : by_sale)
            out << lines;
        while (out.size() < sales)
            out << Lines{}; // a sale without items
        return out;
    }

    // One press of the checkout button, judged by what the database holds after it.
    Box press() {
        const Lines cart = shown();
        const qsizetype before = boxes.size();
        postest::press(page, page.checkout_button());
        if (boxes.size() != before + 1) return {QStringLiteral("no box"), {}};
        const Box box = boxes.last();
        const QList<Lines> now = stored();
        if (box.title == QLatin1String("Hata")) {
            if (box.message.contains(UNKNOWN)) {
                ++tally_.unknown_shown;
                // Whatever failed, the cashier is told the cart is kept and safe to press.
                if (!box.message.endsWith(KEPT)) ++tally_.definite_though_stored;
            } else if (!now.isEmpty()) {
                ++tally_.definite_though_stored;
            }
        } else if (box.message.startsWith(SOLD)) {
            last_sold = cart;
            if (now.size() != 1 || now.first() != cart) ++tally_.differs;
        }
        return box;
    }

    // The ending every case must reach: the cart last reported sold is stored once, or nothing
    // is stored and the cashier was told so.
    void settle_tally(bool told_not_stored) {
        ++tally_.attempts;
        const QList<Lines> now = stored();
        if (now.size() > 1) ++tally_.stored_twice;
        if (now.size() == 1 && now.first() == last_sold) ++tally_.stored_once;
        if (now.size() == 1 && now.first() != last_sold) ++tally_.differs;
        if (now.isEmpty() && told_not_stored) ++tally_.not_stored;
    }

    Relayed& fx_;
    Tally& tally_;
    QList<Box> boxes;
    POSWindow page{SessionLocal(), 1};
    Lines last_sold;
};

} // namespace

class TstFaultUnsettled : public QObject {
    Q_OBJECT

    Tally tally_;

private slots:
    void after_unknown_outcome_data();
    void after_unknown_outcome();
    void cleanupTestCase();
};

void TstFaultUnsettled::after_unknown_outcome_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("then");
    for (const bool stored : {true, false})
        for (const char* then :
             {"remove a line", "change a quantity", "add a line", "switch the mode",
              "one cut before begin", "two cuts before begin", "refused reconnect",
              "too many connections", "dropped link, refused reconnect", "empty the cart",
              "empty the cart, refused lookup"})
            QTest::addRow("%s / %s", stored ? "stored" : "not stored", then)
                << stored << QString::fromLatin1(then);
}

void TstFaultUnsettled::after_unknown_outcome() {
    QFETCH(bool, stored);
    QFETCH(QString, then);
    VELMORA_REQUIRE_MYSQL();
    Relayed fx;
    QVERIFY2(fx.db.error.isEmpty(), qPrintable(fx.db.error));
    Counter c(fx, tally_);
    c.scan(QStringLiteral("KOL-1"), 2);
    c.scan(QStringLiteral("BIL-1"));
    const Lines cart = c.shown();
    QCOMPARE(cart, (Lines{{QStringLiteral("KOL-1"), 2}, {QStringLiteral("BIL-1"), 1}}));
    QCOMPARE(c.boxes.size(), 0);

    // The first press: the COMMIT reaches the server or not, its answer is lost, and the
    // lookup on the next connection is cut too.
    fx.proxy->cut_at_statement("COMMIT",
                               stored ? FaultProxy::Cut::AfterSent : FaultProxy::Cut::BeforeSent);
    fx.proxy->then_cut_at_statement(LOOKUP, FaultProxy::Cut::BeforeSent);
    Box first = c.press();
    QCOMPARE(fx.proxy->fired_count(), 2);
    fx.proxy->disarm();
    QCOMPARE(first.title, QStringLiteral("Hata"));
    QVERIFY2(first.message.contains(UNKNOWN) && first.message.endsWith(KEPT),
             qPrintable(first.message));
    QVERIFY(c.page.checkout_unsettled());
    QTRY_COMPARE_WITH_TIMEOUT(c.stored().size(), stored ? 1 : 0, testsupport::WAIT_MS);

    bool told_not_stored = false;
    const auto refused = [&](qsizetype boxes_before) {
        QTRY_COMPARE_WITH_TIMEOUT(c.boxes.size(), boxes_before + 1, testsupport::WAIT_MS);
        QCOMPARE(c.boxes.last().title, QStringLiteral("Uyarı"));
        QVERIFY2(c.boxes.last().message.contains(LOCKED), qPrintable(c.boxes.last().message));
        QCOMPARE(c.shown(), cart);
    };
    const qsizetype before = c.boxes.size();
    if (then == QLatin1String("remove a line")) {
        c.page.remove_cart_item(1);
        refused(before);
    } else if (then == QLatin1String("change a quantity")) {
        QVERIFY(!c.page.cart_model()->setData(c.page.cart_model()->index(0, POSWindow::COL_QTY),
                                              QStringLiteral("1")));
        refused(before);
    } else if (then == QLatin1String("add a line")) {
        c.scan(QStringLiteral("YUZ-1"));
        refused(before);
    } else if (then == QLatin1String("switch the mode")) {
        QTest::mouseClick(c.page.purchase_mode_button(), Qt::LeftButton);
        refused(before);
        QCOMPARE(c.page.transaction_mode(), TransactionMode::Sale);
        QVERIFY(c.page.sale_mode_button()->isChecked());
        QVERIFY(!c.page.purchase_mode_button()->isChecked());
    } else if (then == QLatin1String("one cut before begin")) {
        fx.proxy->cut_at_statement(LOOKUP, FaultProxy::Cut::BeforeSent);
    } else if (then == QLatin1String("two cuts before begin")) {
        fx.proxy->cut_at_statement(LOOKUP, FaultProxy::Cut::BeforeSent);
        fx.proxy->then_cut_at_statement(LOOKUP, FaultProxy::Cut::BeforeSent);
    } else if (then == QLatin1String("refused reconnect")) {
        fx.proxy->refuse_connections(true);
    } else if (then == QLatin1String("too many connections")) {
        fx.proxy->greet_with_error(1040, "Too many connections");
    } else if (then == QLatin1String("dropped link, refused reconnect")) {
        // The session holds a connection again (a read), which the network then loses.
        QVERIFY(queries::find_product_by_barcode(SessionLocal(), QStringLiteral("YUZ-1")));
        fx.proxy->drop_all();
        fx.proxy->refuse_connections(true);
    }
    if (QTest::currentTestFailed()) return;

    const bool faulted_press = then.contains(QLatin1String("before begin")) ||
                               then.contains(QLatin1String("reconnect")) ||
                               then == QLatin1String("too many connections");
    if (then.startsWith(QLatin1String("empty the cart"))) {
        const bool refused_lookup = then.endsWith(QLatin1String("refused lookup"));
        if (refused_lookup) fx.proxy->refuse_connections(true);
        postest::press(c.page, c.page.clear_button());
        QCOMPARE(c.boxes.size(), before + 1);
        if (refused_lookup) {
            // Nothing learned: the cart stays, locked, and the cashier is told why.
            QCOMPARE(c.boxes.last().title, QStringLiteral("Hata"));
            QVERIFY2(c.boxes.last().message.contains(UNKNOWN) &&
                         c.boxes.last().message.endsWith(KEPT),
                     qPrintable(c.boxes.last().message));
            QCOMPARE(c.shown(), cart);
            QVERIFY(c.page.checkout_unsettled());
            fx.proxy->refuse_connections(false);
            QCOMPARE(c.press().message.left(SOLD.size()), SOLD);
        } else {
            QCOMPARE(c.boxes.last().title, QStringLiteral("Bilgi"));
            QCOMPARE(c.shown(), Lines{});
            QVERIFY(!c.page.checkout_unsettled());
            if (stored) {
                const qint64 sale =
                    fx.db.scalar(QStringLiteral("SELECT id FROM sales")).toLongLong();
                QCOMPARE(c.boxes.last().message,
                         QStringLiteral("Önceki satış kaydedildi: Fiş No %1").arg(sale));
                QCOMPARE(c.page.last_sale_id(), sale);
                c.last_sold = cart;
            } else {
                QCOMPARE(c.boxes.last().message,
                         QStringLiteral("Önceki işlem kaydedilmedi; sepet temizlendi."));
                told_not_stored = true;
            }
        }
    } else if (faulted_press) {
        const Box second = c.press();
        const bool one_cut = then == QLatin1String("one cut before begin");
        if (one_cut) {
            // The reconnect's lookup answers: the press settles it at once.
            QVERIFY2(second.message.startsWith(SOLD), qPrintable(second.message));
        } else {
            QCOMPARE(second.title, QStringLiteral("Hata"));
            QVERIFY2(second.message.contains(UNKNOWN) && second.message.endsWith(KEPT),
                     qPrintable(second.message));
            QCOMPARE(c.shown(), cart);
            QVERIFY(c.page.checkout_unsettled());
            fx.proxy->disarm();
            fx.proxy->refuse_connections(false);
            fx.proxy->greet_with_error(0, {});
            const Box third = c.press();
            QVERIFY2(third.message.startsWith(SOLD), qPrintable(third.message));
        }
    } else {
        // After a refused edit the cashier presses again: the shown cart is what is stored.
        const Box second = c.press();
        QVERIFY2(second.message.startsWith(SOLD), qPrintable(second.message));
    }
    QVERIFY(!c.page.checkout_unsettled());
    QCOMPARE(c.shown(), Lines{});
    // A settled counter takes edits again.
    c.scan(QStringLiteral("YUZ-1"));
    QCOMPARE(c.shown(), (Lines{{QStringLiteral("YUZ-1"), 1}}));
    c.page.clear_cart();

    const QList<Lines> now = c.stored();
    if (told_not_stored) {
        QCOMPARE(now.size(), 0);
    } else {
        QCOMPARE(now.size(), 1);
        QCOMPARE(now.first(), cart);
        QCOMPARE(c.last_sold, cart);
    }
    c.settle_tally(told_not_stored);
}

void TstFaultUnsettled::cleanupTestCase() {
    if (tally_.attempts > 0)
        qInfo("unsettled matrix: attempts %d, stored once %d, not stored %d, outcome unknown "
              "shown %d, definite error though stored %d, stored twice %d, stored cart differs "
              "from the cart shown %d",
              tally_.attempts, tally_.stored_once, tally_.not_stored, tally_.unknown_shown,
              tally_.definite_though_stored, tally_.stored_twice, tally_.differs);
    QCOMPARE(tally_.definite_though_stored, 0);
    QCOMPARE(tally_.stored_twice, 0);
    QCOMPARE(tally_.differs, 0);
}

QTEST_MAIN(TstFaultUnsettled)
#include "tst_fault_unsettled.moc"
