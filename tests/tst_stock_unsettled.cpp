// A stock entry whose save ended with an unknown outcome (its COMMIT was cut, with the piece in
// fact stored or not, and so was the lookup of its key), on the stock page through the fault
// relay: a save met by a refused reconnect still says the outcome is unknown, and the save
// after it stores the piece once. What is stored is read from the database.
#include "test_support.h"
#include "tst_relayed_fixture.h"
#include "tst_stock_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString UNKNOWN = QStringLiteral("doğrulanamadı");
// The lookup of a key; the connection's own statements ("SET ...", "SELECT 1") differ.
const QByteArray LOOKUP = "SELECT id, shop_id, op_key";

} // namespace

class TstStockUnsettled : public QObject {
    Q_OBJECT

private slots:
    void refused_reconnect_after_unknown_outcome_data();
    void refused_reconnect_after_unknown_outcome();
};

void TstStockUnsettled::refused_reconnect_after_unknown_outcome_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored") << true;
    QTest::newRow("not stored") << false;
}

void TstStockUnsettled::refused_reconnect_after_unknown_outcome() {
    QFETCH(bool, stored);
    VELMORA_REQUIRE_MYSQL();
    Relayed fx;
    QVERIFY2(fx.db.error.isEmpty(), qPrintable(fx.db.error));
    stocktest::InTempDir here;
    stocktest::Answers answers;
    auto page = stocktest::open_page(1);
    const int at = page->cmb_category()->findText(QStringLiteral("Kolye"));
    QVERIFY(at >= 0);
    page->cmb_category()->setCurrentIndex(at);
    page->spin_weight()->setValue(7.25);
    const QString code = page->txt_barcode()->text();
    const auto pieces = [&] {
        return fx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode = ?"), {code})
            .toInt();
    };

    fx.proxy->cut_at_statement("COMMIT",
                               stored ? FaultProxy::Cut::AfterSent : FaultProxy::Cut::BeforeSent);
    fx.proxy->then_cut_at_statement(LOOKUP, FaultProxy::Cut::BeforeSent);
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(fx.proxy->fired_count(), 2);
    fx.proxy->disarm();
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes.last().title, QStringLiteral("Hata"));
    QVERIFY2(answers.boxes.last().message.contains(UNKNOWN),
             qPrintable(answers.boxes.last().message));
    QCOMPARE(pieces(), stored ? 1 : 0);

    // No connection to be had: the earlier save is still unknown, and the user is told so.
    fx.proxy->refuse_connections(true);
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 2);
    QCOMPARE(answers.boxes.last().title, QStringLiteral("Hata"));
    QVERIFY2(answers.boxes.last().message.contains(UNKNOWN),
             qPrintable(answers.boxes.last().message));
    QCOMPARE(page->txt_barcode()->text(), code);
    fx.proxy->refuse_connections(false);

    // The next save settles it: the piece is stored once.
    QTest::mouseClick(page->btn_save(), Qt::LeftButton);
    QCOMPARE(answers.boxes.size(), 3);
    QCOMPARE(answers.boxes.last().title, QStringLiteral("Başarılı"));
    QVERIFY2(answers.boxes.last().message.contains(code), qPrintable(answers.boxes.last().message));
    QCOMPARE(pieces(), 1);
    QCOMPARE(fx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
}

QTEST_MAIN(TstStockUnsettled)
#include "tst_stock_unsettled.moc"
