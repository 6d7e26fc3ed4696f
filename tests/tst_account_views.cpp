// A checkout on account by a shop isolated by the server: through its views the snapshot keeps
// the payment, customer and seller, the account entry lands in the shared tables with the
// shop's id and the customer's balance moves, while another shop's customer is refused and
// nothing of that checkout is stored.
#include "database/customer_queries.h"
#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "database/snapshot_queries.h"
#include "database/stock_queries.h"
#include "database/write_once.h"
#include "database_fixture.h"
#include "test_support.h"
#include "tst_isolation_fixture.h"

#include <QtTest>

namespace {

QVariant admin_value(const IsolatedShops& shops, const QString& sql,
                     const QVariantList& binds = {}) {
    QSqlQuery q(shops.admin());
    q.prepare(QString(sql).replace(QStringLiteral("SHARED"),
                                   QLatin1Char('`') + shops.shared + QLatin1Char('`')));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        QTest::qFail(qPrintable(QStringLiteral("admin: %1: %2").arg(sql, q.lastError().text())),
                     __FILE__, __LINE__);
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

class TstAccountViews : public QObject {
    Q_OBJECT
private slots:
    void account_checkout_on_views();
};

void TstAccountViews::account_checkout_on_views() {
    VELMORA_REQUIRE_MYSQL();
    const QString server = testsupport::mysql_server_url();
    IsolatedShops shops(server, {server});
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    const int a = shops.a.id;
    QString start_up;
    {
        testsupport::StdoutCapture capture;
        db_manager.init_db(shops.url_of(shops.a));
        db_manager.set_shop_id(a);
        schema::init_db();
        start_up = testsupport::program_output(capture);
    }
    // The views of this provisioning have the snapshot's newer columns.
    QVERIFY2(!start_up.contains(QLatin1String("lacks column")), qPrintable(start_up));
    Session& s = db_manager.get_session();
    s.set_shop_id(a);
    const auto closed = qScopeGuard([&] {
        s.close();
        s.set_shop_id(0);
        db_manager.set_shop_id(1);
    });

    Product piece;
    piece.shop_id = a;
    piece.barcode = QStringLiteral("AV-1");
    piece.name = QStringLiteral("Burma Bilezik");
    piece.category = QStringLiteral("Bilezik");
    piece.weight_gr = 10;
    piece.base_purity = 0.916;
    piece.stock_quantity = 4;
    queries::insert_stock_product_once(s, new_operation_key(), piece);
    Customer mine;
    mine.shop_id = a;
    mine.full_name = QStringLiteral("Zeynep Demir");
    queries::insert_customer(s, mine);
    // Another shop's customer, made by the admin: shop A cannot see it.
    QSqlQuery insert(shops.admin());
    insert.prepare(QStringLiteral("INSERT INTO `%1`.customers (shop_id, full_name) VALUES (?, "
                                  "'Başka Dükkân Müşterisi')")
                       .arg(shops.shared));
    insert.addBindValue(shops.b.id);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    const qint64 theirs = insert.lastInsertId().toLongLong();
    QVERIFY(theirs > 0);

    queries::PriceSnapshot snap;
    snap.checkout.cashier = QStringLiteral("kasiyer");
    snap.checkout.cashier_name = QStringLiteral("Ayşe Kaya");
    snap.checkout.payment_method = QString::fromLatin1(PAYMENT_ACCOUNT);
    snap.checkout.customer_id = mine.id;
    snap.checkout.customer_name = mine.full_name;
    SnapshotLine line;
    line.line_no = 1;
    line.product_id = piece.id;
    line.barcode = piece.barcode;
    line.name = piece.name;
    line.quantity = 1;
    line.line_total = 3000.0;
    snap.lines << line;
    const QVector<queries::CheckoutLine> lines = {{piece.id, piece.barcode, piece.name, 1, 3000.0}};
    const queries::CheckoutResult sold = queries::record_checkout_once(
        s, new_operation_key(), TransactionMode::Sale, a, 3000.0, lines, &snap);
    QVERIFY(sold.sale_id > 0);
    QCOMPARE(admin_value(shops,
                         QStringLiteral("SELECT CONCAT(shop_id, '|', transaction_type, '|', "
                                        "amount) FROM SHARED.customer_transactions WHERE "
                                        "customer_id = ?"),
                         {mine.id})
                 .toString(),
             QStringLiteral("%1|DEBT|3000").arg(a));
    QCOMPARE(admin_value(
                 shops, QStringLiteral("SELECT current_balance FROM SHARED.customers WHERE id = ?"),
                 {mine.id})
                 .toDouble(),
             3000.0);
    QCOMPARE(admin_value(shops,
                         QStringLiteral("SELECT CONCAT(payment_method, '|', customer_id, '|', "
                                        "cashier_name) FROM SHARED.sale_snapshots WHERE "
                                        "sale_id = ?"),
                         {sold.sale_id})
                 .toString(),
             QStringLiteral("ACCOUNT|%1|Ayşe Kaya").arg(mine.id));

    // Another shop's customer: refused, nothing of the checkout kept.
    snap.checkout.customer_id = theirs;
    snap.checkout.customer_name = QStringLiteral("Başka");
    const int sales_before =
        admin_value(shops, QStringLiteral("SELECT COUNT(*) FROM SHARED.sales")).toInt();
    bool refused = false;
    try {
        queries::record_checkout_once(s, new_operation_key(), TransactionMode::Sale, a, 3000.0,
                                      lines, &snap);
    } catch (const DatabaseError& e) {
        refused = e.text().contains(QStringLiteral("Müşteri bulunamadı"));
        s.rollback();
    }
    QVERIFY(refused);
    QCOMPARE(admin_value(shops, QStringLiteral("SELECT COUNT(*) FROM SHARED.sales")).toInt(),
             sales_before);
    QCOMPARE(admin_value(shops,
                         QStringLiteral("SELECT COUNT(*) FROM SHARED.customer_transactions WHERE "
                                        "customer_id = ?"),
                         {theirs})
                 .toInt(),
             0);
    QCOMPARE(admin_value(shops,
                         QStringLiteral("SELECT stock_quantity FROM SHARED.products WHERE id = ?"),
                         {piece.id})
                 .toInt(),
             3);
}

QTEST_MAIN(TstAccountViews)
#include "tst_account_views.moc"
