// The counter page while a checkout's outcome is unknown: its cart is locked (every edit, scan,
// coin, unlabelled piece and mode change is refused with a warning) until a press or "Sepeti
// Temizle" learns whether the earlier press stored it; a definite failure locks nothing.
#include "database/change_notice.h"
#include "test_support.h"
#include "tst_pos_fixture.h"
#include "tst_relayed_fixture.h"

#include <QLabel>
#include <QSignalSpy>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace postest;

namespace {

const QString UNKNOWN = QStringLiteral("doğrulanamadı");
const QString KEPT =
    QStringLiteral("Sepet korundu: tekrar denediğinizde işlem iki kez kaydedilmez.");

// While it lives the process may not write to any file: SQLite's COMMIT, which appends the
// transaction to its write-ahead log, fails with an I/O error, the earlier statements do not.
class NoFileWrites {
public:
    NoFileWrites() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit none = old_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileWrites() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

// The row's backend: SQLite as it is, MariaDB through the fault relay.
struct Backend {
    explicit Backend(const QString& name) {
        if (name == QLatin1String("mariadb"))
            relayed.emplace();
        else
            plain.emplace(name);
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type()});
            return box.buttons().value(0);
        });
    }
    ~Backend() { CustomMessageBox::clear_answerer(); }
    DbFixture& db() { return relayed ? relayed->db : *plain; }

    // Presses the checkout so that its outcome is unknown. On MariaDB the COMMIT reaches the
    // server (the sale is stored) and its answer and the lookup after it are lost; on SQLite
    // the COMMIT cannot be written (nothing is stored).
    void press_unknown(POSWindow& page) {
        if (relayed) {
            relayed->proxy->cut_at_statement("COMMIT", FaultProxy::Cut::AfterSent);
            relayed->proxy->then_cut_at_statement("SELECT id, shop_id, op_key",
                                                  FaultProxy::Cut::BeforeSent);
            press(page, page.checkout_button());
            relayed->proxy->disarm();
        } else {
            NoFileWrites no_writes;
            press(page, page.checkout_button());
        }
    }
    bool stores_when_unknown() const { return relayed.has_value(); }

    std::optional<DbFixture> plain;
    std::optional<Relayed> relayed;
    QList<ShownBox> boxes;
};

qint64 add_product(DbFixture& db, const QString& code, const QString& name, int stock) {
    return db
        .raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                 "weight_gr, base_purity, labor_milyem, stock_quantity) VALUES "
                                 "(1, ?, ?, 'Kolye', 2.0, 0.916, 0.0, ?)"),
                  {code, name, stock})
        .lastInsertId()
        .toLongLong();
}

QStringList cart_of(const POSWindow& page) {
    QStringList out;
    for (int r = 0; r < cart_rows(page); ++r)
        out << cell(page, r, POSWindow::COL_BARCODE) + QLatin1Char('x') +
                   cell(page, r, POSWindow::COL_QTY);
    return out;
}

} // namespace

class TstPosUnsettled : public QObject {
    Q_OBJECT
private slots:
    void locked_until_settled_data();
    void locked_until_settled();
    void definite_failure_locks_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void definite_failure_locks_nothing();
};

void TstPosUnsettled::locked_until_settled_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("settle");
    for (const char* settle : {"press", "Sepeti Temizle"})
        add_backend_rows(QString::fromLatin1(settle),
                         [&](QTestData& row) { row << QString::fromLatin1(settle); });
}

void TstPosUnsettled::locked_until_settled() {
    QFETCH(QString, backend);
    QFETCH(QString, settle);
    if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();
    Backend fx(backend);
    QVERIFY2(fx.db().error.isEmpty(), qPrintable(fx.db().error));
    const qint64 necklace =
        add_product(fx.db(), QStringLiteral("KOL-1"), QStringLiteral("Kolye"), 5);
    add_product(fx.db(), QStringLiteral("YUZ-1"), QStringLiteral("Yüzük"), 5);
    POSWindow page(SessionLocal(), 1);
    page.resize(1200, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.update_rates(shop_rates());
    bool runner_called = false;
    page.set_manual_product_runner([&](QWidget*, const RatesRecord&, TransactionMode) {
        runner_called = true;
        return std::optional<ManualProductRecord>(manual_record(500.0));
    });
    QSignalSpy completed(&page, &POSWindow::transaction_completed);
    press_keys(page, {"2"});
    scan(page, QStringLiteral("KOL-1"));
    const QStringList cart = cart_of(page);
    QCOMPARE(cart, QStringList{QStringLiteral("KOL-1x2")});
    const QString total = page.grand_total_label()->text();

    fx.press_unknown(page);
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QStringLiteral("Hata"));
    QVERIFY2(fx.boxes[0].message.contains(UNKNOWN) && fx.boxes[0].message.endsWith(KEPT),
             qPrintable(fx.boxes[0].message));
    QVERIFY(page.checkout_unsettled());
    QCOMPARE(completed.count(), 0);
    const bool stored = fx.stores_when_unknown();
    QTRY_COMPARE_WITH_TIMEOUT(fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(),
                              stored ? 1 : 0, testsupport::WAIT_MS);

    // Every way of changing the cart is refused, each with the warning; nothing is written.
    const int products = fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt();
    const QList<std::function<void()>> edits = {
        [&] { click_delete(page, 0); },
        [&] {
            QVERIFY(!page.cart_model()->setData(page.cart_model()->index(0, POSWindow::COL_QTY),
                                                QStringLiteral("1")));
        },
        [&] { scan(page, QStringLiteral("YUZ-1")); },
        [&] {
            QTest::mouseClick(coin_button(page, QStringLiteral("Yeni Çeyrek")), Qt::LeftButton);
        },
        [&] { QTest::mouseClick(page.manual_button(), Qt::LeftButton); },
        [&] { QTest::mouseClick(page.purchase_mode_button(), Qt::LeftButton); },
    };
    for (const auto& edit : edits) {
        const qsizetype before = fx.boxes.size();
        edit();
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE_WITH_TIMEOUT(fx.boxes.size(), before + 1, testsupport::WAIT_MS);
        QCOMPARE(fx.boxes.last().title, QStringLiteral("Uyarı"));
        QCOMPARE(fx.boxes.last().message,
                 QStringLiteral("Önceki işlemin kaydedilip kaydedilmediği doğrulanamadı: sepet "
                                "değiştirilemez.\nÖnce \"SATIŞI TAMAMLA\" ile tekrar deneyin ya "
                                "da \"Sepeti Temizle\" ile sonucu öğrenin."));
        QCOMPARE(cart_of(page), cart);
        QCOMPARE(page.grand_total_label()->text(), total);
    }
    QVERIFY(!runner_called);
    QCOMPARE(page.transaction_mode(), TransactionMode::Sale);
    QVERIFY(page.sale_mode_button()->isChecked());
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), products);
    QVERIFY(page.checkout_unsettled());
    // The keypad only sets the next line's quantity: it stays usable.
    press_keys(page, {"3"});
    QCOMPARE(page.current_qty(), 3);

    // Whatever was announced before the settling is delivered first, so the spy sees only it.
    QCoreApplication::sendPostedEvents();
    QSignalSpy notices(&ChangeNotifier::instance(), &ChangeNotifier::changed);
    const qsizetype before = fx.boxes.size();
    if (settle == QLatin1String("press")) {
        press(page, page.checkout_button());
        QCOMPARE(fx.boxes.size(), before + 1);
        QCOMPARE(fx.boxes.last().title, QStringLiteral("Bilgi"));
        QVERIFY2(fx.boxes.last().message.startsWith(
                     QStringLiteral("Satış işlemi başarıyla tamamlandı.")),
                 qPrintable(fx.boxes.last().message));
    } else {
        press(page, page.clear_button());
        QCOMPARE(fx.boxes.size(), before + 1);
        QCOMPARE(fx.boxes.last().title, QStringLiteral("Bilgi"));
        const qint64 sale =
            fx.db().scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong();
        QCOMPARE(fx.boxes.last().message,
                 stored ? QStringLiteral("Önceki satış kaydedildi: Fiş No %1").arg(sale)
                        : QStringLiteral("Önceki işlem kaydedilmedi; sepet temizlendi."));
        if (stored) QCOMPARE(page.last_sale_id(), sale);
    }
    const bool sold = stored || settle == QLatin1String("press");
    QCOMPARE(completed.count(), sold ? 1 : 0);
    // The pages hear of the sale however it was settled, also when the press that stored it
    // never learnt so.
    QCoreApplication::sendPostedEvents();
    qsizetype sale_notices = 0;
    for (const QList<QVariant>& notice : std::as_const(notices))
        if (notice.at(0).toStringList().contains(QStringLiteral("sales"))) ++sale_notices;
    QCOMPARE(sale_notices, sold ? 1 : 0);
    QVERIFY(!page.checkout_unsettled());
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), sold ? 1 : 0);
    QCOMPARE(
        fx.db()
            .scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"), {necklace})
            .toInt(),
        sold ? 3 : 5);
    // Settled: the next cart is edited as usual.
    scan(page, QStringLiteral("YUZ-1"));
    QCOMPARE(cart_of(page), QStringList{QStringLiteral("YUZ-1x3")});
    click_delete(page, 0);
    QCOMPARE(cart_rows(page), 0);
}

void TstPosUnsettled::definite_failure_locks_nothing() {
    QFETCH(QString, backend);
    if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();
    Backend fx(backend);
    QVERIFY2(fx.db().error.isEmpty(), qPrintable(fx.db().error));
    const qint64 gone = add_product(fx.db(), QStringLiteral("KOL-1"), QStringLiteral("Kolye"), 5);
    add_product(fx.db(), QStringLiteral("YUZ-1"), QStringLiteral("Yüzük"), 5);
    POSWindow page(SessionLocal(), 1);
    page.update_rates(shop_rates());
    scan(page, QStringLiteral("KOL-1"));
    scan(page, QStringLiteral("YUZ-1"));
    fx.db().raw_exec(QStringLiteral("DELETE FROM products WHERE id = ?"), {gone});
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.size(), 1);
    QCOMPARE(fx.boxes[0].title, QStringLiteral("Hata"));
    QVERIFY2(fx.boxes[0].message.startsWith(QStringLiteral("Ürün bulunamadı")) &&
                 !fx.boxes[0].message.contains(UNKNOWN),
             qPrintable(fx.boxes[0].message));
    // Nothing is stored and the counter knows it: the cashier corrects the cart and presses.
    QVERIFY(!page.checkout_unsettled());
    page.remove_cart_item(0);
    QCOMPARE(cart_of(page), QStringList{QStringLiteral("YUZ-1x1")});
    press(page, page.checkout_button());
    QCOMPARE(fx.boxes.size(), 2);
    QCOMPARE(fx.boxes[1].title, QStringLiteral("Bilgi"));
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), 1);
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")).toInt(), 1);
    // "Sepeti Temizle" on a settled cart empties it at once, without a word.
    scan(page, QStringLiteral("YUZ-1"));
    press(page, page.clear_button());
    QCOMPARE(cart_rows(page), 0);
    QCOMPARE(fx.boxes.size(), 2);
}

QTEST_MAIN(TstPosUnsettled)
#include "tst_pos_unsettled.moc"
