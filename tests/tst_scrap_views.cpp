// The scrap gold on shops isolated by the server: a shop's buy-back, return and refinery entry
// run through its views (the rows land in the shared table with its shop id), and the other
// shop's account neither sees nor takes any of it.
#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "database/return_queries.h"
#include "database/scrap_queries.h"
#include "database_fixture.h"
#include "test_support.h"
#include "tst_isolation_fixture.h"

#include <QtTest>

namespace {

// Empty on success, otherwise the error's text, so that the caller can fail with it. The manager
// gets the shop before the schema step and the session gets it after.
QString open_as(const QString& url, int shop) {
    try {
        db_manager.init_db(url);
        db_manager.set_shop_id(shop);
        schema::init_db();
        db_manager.get_session().set_shop_id(shop);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return {};
}

// db_manager outlives each step of the test, so the ids are put back before the next shop's
// account is opened. Does nothing if no connection was opened.
void close_session() {
    if (!db_manager.is_open()) return;
    db_manager.get_session().close();
    db_manager.get_session().set_shop_id(0);
    db_manager.set_shop_id(1);
}

} // namespace

class TstScrapViews : public QObject {
    Q_OBJECT
private slots:
    void scrap_stays_in_its_shop();
};

void TstScrapViews::scrap_stays_in_its_shop() {
    VELMORA_REQUIRE_MYSQL();
    const QString server = testsupport::mysql_server_url();
    IsolatedShops shops(server, {server});
    QVERIFY2(shops.error.isEmpty(), qPrintable(shops.error));
    const int a = shops.a.id;
    QString failure = open_as(shops.url_of(shops.a), a);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    qint64 bought = 0;
    try {
        Session& s = db_manager.get_session();
        s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
        Product scrap = sample_product(QStringLiteral("HRD-1"), a, 0);
        scrap.category = QStringLiteral("Hurda Altın");
        scrap.weight_gr = 10.0;
        scrap.base_purity = 0.916;
        queries::insert_product(s, scrap);
        // 2 x 10.0 x 0.916 brings in 18.32 g has, enough for the return and the refinery entry
        // after it.
        bought = queries::record_checkout(s, TransactionMode::Purchase, a, 6000.0,
                                          {{scrap.id, scrap.barcode, scrap.name, 2, 3000.0}})
                     .sale_id;
        return_queries::record_return(s, bought, {{scrap.id, 1}}, QStringLiteral("Vazgeçti"));
        scrap_queries::send_to_refinery(s, 4.0, QStringLiteral("Rafineri A"));
        // 18.32 - 9.16 - 4.00 = 5.16, read through the shop's own account.
        QCOMPARE(QString::number(scrap_queries::scrap_stock(s).has_grams, 'f', 3),
                 QStringLiteral("5.160"));
    } catch (const DatabaseError& e) {
        // QFAIL returns from the test at once, so the session has to be closed before it.
        close_session();
        QFAIL(qPrintable(e.text()));
    }
    close_session();
    // The admin connection reads the shared table itself, past the views, so the shop id stored on
    // each row can be seen.
    QSqlQuery q(shops.admin());
    QVERIFY(q.exec(QStringLiteral("SELECT shop_id, cause, has_grams FROM `%1`.scrap_gold_movements "
                                  "ORDER BY id")
                       .arg(shops.shared)));
    QStringList rows;
    // A row filed under any other shop shows as "?" and fails the comparison below.
    while (q.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(q.value(0).toInt() == a ? QStringLiteral("A") : QStringLiteral("?"),
                         q.value(1).toString(), QString::number(q.value(2).toDouble(), 'f', 2));
    QCOMPARE(rows, QStringList({"A BUYBACK 18.32", "A RETURN -9.16", "A REFINERY -4.00"}));

    failure = open_as(shops.url_of(shops.b), shops.b.id);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QString refused;
    try {
        Session& s = db_manager.get_session();
        // Shop A's 5.16 g are still in the shared table at this point, yet this account must read
        // zero.
        QCOMPARE(scrap_queries::scrap_stock(s).has_grams, 0.0);
        QVERIFY(scrap_queries::movements_of_shop(s).isEmpty());
        // The inner try takes only the refusal that is expected. An error from the two reads above
        // it goes to the outer catch and fails the test.
        try {
            // Less than the 5.16 g shop A holds, so it would go through if this account could draw
            // on them.
            scrap_queries::send_to_refinery(s, 1.0, QString());
        } catch (const DatabaseError& e) {
            refused = e.text();
        }
    } catch (const DatabaseError& e) {
        close_session();
        QFAIL(qPrintable(e.text()));
    }
    close_session();
    QVERIFY2(refused.contains(QStringLiteral("gönderilemez")), qPrintable(refused));
}

QTEST_GUILESS_MAIN(TstScrapViews)
#include "tst_scrap_views.moc"
