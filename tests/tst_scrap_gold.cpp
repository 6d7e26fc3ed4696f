// The scrap gold stock on SQLite and MariaDB: buy-backs of scrap and of unlabelled pieces add
// their has grams, their returns take them out, the refinery entry takes grams out and never
// more than held; every movement has its own row, a journal row and an audit row, and no shop
// sees another's. Rows are read back with plain SQL.
#include "database/queries.h"
#include "database/return_queries.h"
#include "database/scrap_queries.h"
#include "database_fixture.h"
#include "models/audit_entry.h"
#include "models/scrap_movement.h"
#include "models/stock_journal_entry.h"

#include <QtTest>

namespace {

// Each call makes two rows, for example "sqlite hurda" and "mariadb hurda", so a case is written
// once and runs on both backends. A test that uses this must declare "backend" as its first
// column.
void add_both_backends(const char* name, const std::function<void(QTestData&)>& fill) {
    for (const char* backend : {"sqlite", "mariadb"}) {
        QTestData& row = QTest::newRow(
            qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(backend), QLatin1String(name))));
        // QTestData takes its values by position, so the backend has to go in before fill()
        // appends the other columns in the order they were declared.
        row << QString::fromLatin1(backend);
        fill(row);
    }
}

// The product is returned after the insert because the callers need its id, both for the sale
// lines they build and for the product_id checks on the rows.
Product stored_piece(Session& s, const QString& barcode, const QString& category, double weight,
                     double purity, int stock = 0) {
    Product p = sample_product(barcode, 1, stock);
    p.category = category;
    p.weight_gr = weight;
    p.base_purity = purity;
    queries::insert_product(s, p);
    return p;
}

// The total is kept equal to the one line's quantity times its price: 2 pieces at 1000 give 2000.
// The returned sale id is what record_return() needs to hand the pieces back.
qint64 buy_back(Session& s, const Product& p, int quantity, int shop = 1) {
    return queries::record_checkout(s, TransactionMode::Purchase, shop, 1000.0 * quantity,
                                    {{p.id, p.barcode, p.name, quantity, 1000.0}})
        .sale_id;
}

// Sums the signed rows, so buy-backs add while returns and refinery entries subtract. SUM over no
// rows is NULL, which COALESCE turns into 0. The shop is named in the query, so one shop's grams
// can be read while the session works for another.
double scrap_sum(const DbFixture& fx, int shop = 1) {
    return fx
        .scalar("SELECT COALESCE(SUM(has_grams), 0) FROM scrap_gold_movements WHERE "
                "shop_id = ?",
                {shop})
        .toDouble();
}

// Takes the whole SELECT COUNT statement, not just a condition; binds fill its question marks in
// order.
int count_where(const DbFixture& fx, const QString& sql, const QVariantList& binds = {}) {
    return fx.scalar(sql, binds).toInt();
}

// A product in this category counts as scrap whatever its barcode. In the rows below a piece of
// another category counts only when its barcode starts with "MAN-".
const QString HURDA = QStringLiteral("Hurda Altın");

} // namespace

// Qt Test finds a test's rows in the slot of the same name plus "_data", so the two must be
// renamed together. Many checks count whole tables, such as all scrap movements, and hold only if
// each row starts on a database with no earlier movements.
class TstScrapGold : public QObject {
    Q_OBJECT
private slots:
    void buyback_adds_has_grams_data();
    void buyback_adds_has_grams();
    void return_takes_scrap_out_data() { VELMORA_BACKEND_ROWS(); }
    void return_takes_scrap_out();
    void return_refused_once_refined_data() { VELMORA_BACKEND_ROWS(); }
    void return_refused_once_refined();
    void refinery_takes_out_never_more_than_held_data();
    void refinery_takes_out_never_more_than_held();
    void other_shop_never_shows_data() { VELMORA_BACKEND_ROWS(); }
    void other_shop_never_shows();
};

// The expected grams are weight times purity times quantity. The rows cover both ways a piece can
// count as scrap and two cases that must leave the stock alone.
void TstScrapGold::buyback_adds_has_grams_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("purity");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("purchase");
    QTest::addColumn<double>("has"); // 0: no scrap movement at all
    // 10.0 g x 0.916 x 2 pieces = 18.32 g has.
    add_both_backends("hurda", [](QTestData& r) {
        r << "HRD-1" << HURDA << 10.0 << 0.916 << 2 << true << 18.32;
    });
    // 3.3 x 0.585 = 1.9305 g a piece, times 3 = 5.7915. The odd digits would show a rounding done
    // on each piece.
    add_both_backends("hurda 14 ayar", [](QTestData& r) {
        r << "HRD-2" << HURDA << 3.3 << 0.585 << 3 << true << 5.7915;
    });
    // The barcode's "MAN-" makes this one count, not its category: 7.5 x 0.75 = 5.625.
    add_both_backends("unlabelled piece", [](QTestData& r) {
        r << "MAN-48213" << QStringLiteral("Bilezik") << 7.5 << 0.75 << 1 << true << 5.625;
    });
    // The same category as the row above with an ordinary barcode: the piece goes back on the
    // shelf and not into the scrap.
    add_both_backends("labelled piece", [](QTestData& r) {
        r << "BLZ-1" << QStringLiteral("Bilezik") << 10.0 << 0.916 << 1 << true << 0.0;
    });
    // Scrap by category, but sold to a customer: only a purchase may write a movement.
    add_both_backends("hurda sold", [](QTestData& r) {
        r << "HRD-3" << HURDA << 10.0 << 0.916 << 1 << false << 0.0;
    });
}

void TstScrapGold::buyback_adds_has_grams() {
    QFETCH(QString, barcode);
    QFETCH(QString, category);
    QFETCH(double, weight);
    QFETCH(double, purity);
    QFETCH(int, quantity);
    QFETCH(bool, purchase);
    QFETCH(double, has);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(QStringLiteral("kasa.bir"), QStringLiteral("staff"));
    // Five pieces in stock, so that the row that sells has one to sell.
    const Product p = stored_piece(s, barcode, category, weight, purity, 5);
    const qint64 sale =
        queries::record_checkout(s, purchase ? TransactionMode::Purchase : TransactionMode::Sale, 1,
                                 100.0, {{p.id, p.barcode, p.name, quantity, 100.0}})
            .sale_id;
    // The exact comparison holds because 0.0 comes straight from the data row and is never
    // computed. Movement, journal and stock are each checked, so a row written with zero grams
    // fails here too.
    if (has == 0.0) {
        QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM scrap_gold_movements"), 0);
        QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM stock_journal WHERE cause = ?",
                             {stock_journal_cause::SCRAP}),
                 0);
        QCOMPARE(scrap_queries::scrap_stock(s).has_grams, 0.0);
        return;
    }
    // The checks below go by column position, so a column added here belongs at the end.
    const QList<QVariantList> rows = fx.rows(
        "SELECT shop_id, has_grams, raw_grams, quantity, cause, sale_id, product_id, user_login "
        "FROM scrap_gold_movements");
    // One movement per sale line, not per piece: three pieces give one row with quantity 3.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toInt(), 1);
    // QCOMPARE on doubles allows a tiny relative difference, enough for a product such as 3.3 x
    // 0.585 x 3.
    QCOMPARE(rows[0][1].toDouble(), has);
    // The raw grams leave the purity out: 3.3 x 3 = 9.9 stands beside 5.7915 g has.
    QCOMPARE(rows[0][2].toDouble(), weight * quantity);
    QCOMPARE(rows[0][3].toInt(), quantity);
    QCOMPARE(rows[0][4].toString(), QStringLiteral("BUYBACK"));
    QCOMPARE(rows[0][5].toLongLong(), sale);
    QCOMPARE(rows[0][6].toLongLong(), p.id);
    QCOMPARE(rows[0][7].toString(), QStringLiteral("kasa.bir"));
    QCOMPARE(scrap_queries::scrap_stock(s).has_grams, has);
    // The journal's row names the sale and the grams, and changes no count.
    const QList<QVariantList> journal =
        fx.rows("SELECT product_id, quantity_change, grams, source_id, category FROM "
                "stock_journal WHERE cause = ?",
                {stock_journal_cause::SCRAP});
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal[0][0].toLongLong(), p.id);
    QCOMPARE(journal[0][1].toInt(), 0);
    QCOMPARE(journal[0][2].toDouble(), has);
    QCOMPARE(journal[0][3].toLongLong(), sale);
    QVERIFY(journal[0][4].isNull());
    const QList<QVariantList> audit =
        fx.rows("SELECT subject_table, user_login, after_values FROM audit_log WHERE kind = ?",
                {audit_kind::SCRAP_GOLD});
    QCOMPARE(audit.size(), 1);
    QCOMPARE(audit[0][0].toString(), QStringLiteral("scrap_gold_movements"));
    QCOMPARE(audit[0][1].toString(), QStringLiteral("kasa.bir"));
    // The values are matched as JSON text, so a space after the colon or another key name would
    // fail this check though the data were the same.
    QVERIFY2(audit[0][2].toString().contains(QStringLiteral("\"cause\":\"BUYBACK\"")),
             qPrintable(audit[0][2].toString()));
}

// A returned buy-back takes out the grams per piece it brought in; the return of a labelled
// piece's buy-back leaves the scrap alone.
void TstScrapGold::return_takes_scrap_out() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    const Product scrap = stored_piece(s, QStringLiteral("HRD-1"), HURDA, 10.0, 0.916);
    const Product ring =
        stored_piece(s, QStringLiteral("YZK-1"), QStringLiteral("Yüzük"), 4.0, 0.585);
    // One purchase with a scrap line and a labelled line, so that the return can show the two
    // treated apart. The total is 3 x 1000 + 2 x 1000.
    const qint64 bought =
        queries::record_checkout(s, TransactionMode::Purchase, 1, 5000.0,
                                 {{scrap.id, scrap.barcode, scrap.name, 3, 1000.0},
                                  {ring.id, ring.barcode, ring.name, 2, 1000.0}})
            .sale_id;
    // Only the scrap line counts: 3 x 10.0 x 0.916 = 27.48. The rings, 2 x 4.0 x 0.585 = 4.68,
    // must not be in the sum.
    QCOMPARE(scrap_sum(fx), 3 * 9.16);
    // record_return() gives back the return's own id. The movement's sale_id and the journal's
    // source_id name that id below, not the purchase it undoes.
    const qint64 ret = return_queries::record_return(s, bought, {{scrap.id, 1}, {ring.id, 2}},
                                                     QStringLiteral("Müşteri vazgeçti"));
    // 27.48 - 9.16 leaves 18.32. The sum of stored doubles may differ in its last bits, hence the
    // comparison at six decimals.
    QCOMPARE(QString::number(scrap_sum(fx), 'f', 6), QString::number(2 * 9.16, 'f', 6));
    const QList<QVariantList> out = fx.rows(
        "SELECT has_grams, raw_grams, quantity, sale_id, product_id FROM scrap_gold_movements "
        "WHERE cause = 'RETURN'");
    // Two products were returned but only one row may appear, the scrap's.
    QCOMPARE(out.size(), 1);
    QCOMPARE(QString::number(out[0][0].toDouble(), 'f', 6), QString::number(-9.16, 'f', 6));
    // Grams, raw grams and quantity are all negative on a return, so plain sums over the table
    // give what is held.
    QCOMPARE(out[0][1].toDouble(), -10.0);
    QCOMPARE(out[0][2].toInt(), -1);
    QCOMPARE(out[0][3].toLongLong(), ret);
    QCOMPARE(out[0][4].toLongLong(), scrap.id);
    QCOMPARE(count_where(fx,
                         "SELECT COUNT(*) FROM stock_journal WHERE cause = ? AND source_id = ? "
                         "AND grams < 0",
                         {stock_journal_cause::SCRAP, ret}),
             1);
    // One audit row for the buy-back and one for the return.
    QCOMPARE(
        count_where(fx, "SELECT COUNT(*) FROM audit_log WHERE kind = ?", {audit_kind::SCRAP_GOLD}),
        2);
    // The rest comes back in a second return; then nothing is left of it.
    return_queries::record_return(s, bought, {{scrap.id, 2}}, QStringLiteral("Hepsi"));
    // 27.48 - 9.16 - 18.32 may leave a rounding rest. A relative comparison with zero would refuse
    // even the smallest rest, so the bound is absolute.
    QVERIFY(qAbs(scrap_sum(fx)) < 1e-9);
}

// Scrap that went to the refinery cannot be handed back: the return is refused whole.
void TstScrapGold::return_refused_once_refined() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // Scrap by its barcode this time, with 10.0 x 0.916 = 9.16 g has.
    const Product scrap =
        stored_piece(s, QStringLiteral("MAN-1"), QStringLiteral("Kolye"), 10.0, 0.916);
    const qint64 bought = buy_back(s, scrap, 1);
    // Sends exactly what the buy-back brought in, so nothing is left to cover the return of that
    // piece.
    scrap_queries::send_to_refinery(s, 9.16, QStringLiteral("Rafineri A"));
    // Counted after the refinery entry and before the return, so that any row the refused return
    // left behind would show.
    const int sales = count_where(fx, "SELECT COUNT(*) FROM sales");
    const int journal = count_where(fx, "SELECT COUNT(*) FROM stock_journal");
    QString refusal;
    try {
        // If this does not throw, refusal stays empty and the check below fails.
        return_queries::record_return(s, bought, {{scrap.id, 1}}, QStringLiteral("Vazgeçti"));
    } catch (const DatabaseError& e) {
        refusal = e.text();
    }
    QVERIFY2(refusal.contains(QStringLiteral("Hurda stoku yetersiz")), qPrintable(refusal));
    QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM sales"), sales);
    QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM stock_journal"), journal);
    // The buy-back and the refinery entry; a third row would be the return's.
    QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM scrap_gold_movements"), 2);
}

void TstScrapGold::refinery_takes_out_never_more_than_held_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<double>("sent");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    // The stock is 2 x 10 g x 0.916 = 18.32 g has.
    add_both_backends("part", [](QTestData& r) { r << 5.5 << QString(); });
    // The limit itself is accepted, while the next row is 0.01 g above it and refused.
    add_both_backends("all", [](QTestData& r) { r << 18.32 << QString(); });
    add_both_backends("more", [](QTestData& r) { r << 18.33 << QStringLiteral("gönderilemez"); });
    // Zero and negative amounts have a refusal of their own. The movement stores the amount with
    // its sign turned, so sending -1.0 would add a gram.
    add_both_backends("zero", [](QTestData& r) { r << 0.0 << QStringLiteral("sıfırdan büyük"); });
    add_both_backends("negative",
                      [](QTestData& r) { r << -1.0 << QStringLiteral("sıfırdan büyük"); });
}

void TstScrapGold::refinery_takes_out_never_more_than_held() {
    QFETCH(double, sent);
    QFETCH(QString, refusal);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    s.set_user(QStringLiteral("ayse.yonetici"), QStringLiteral("admin"));
    // Leaves one movement and one audit row before the sending, which is what the counts on the
    // refused path rely on.
    buy_back(s, stored_piece(s, QStringLiteral("HRD-1"), HURDA, 10.0, 0.916), 2);
    QString refused;
    try {
        // The spaces around the name are meant: the stored note is checked without them.
        const ScrapMovement m =
            scrap_queries::send_to_refinery(s, sent, QStringLiteral(" Rafineri A "));
        QVERIFY(m.id > 0);
    } catch (const DatabaseError& e) {
        refused = e.text();
    }
    // A refusal must leave everything as the buy-back made it: one movement, 18.32 g and one audit
    // row.
    if (!refusal.isEmpty()) {
        QVERIFY2(refused.contains(refusal), qPrintable(refused));
        QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM scrap_gold_movements"), 1);
        QCOMPARE(scrap_sum(fx), 18.32);
        QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM audit_log WHERE kind = ?",
                             {audit_kind::SCRAP_GOLD}),
                 1);
        return;
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    const QList<QVariantList> rows = fx.rows("SELECT has_grams, cause, note, sale_id, user_login "
                                             "FROM scrap_gold_movements WHERE cause = 'REFINERY'");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toDouble(), -sent);
    QCOMPARE(rows[0][2].toString(), QStringLiteral("Rafineri A"));
    // A refinery entry belongs to no sale. toLongLong() gives 0 for NULL as well as for 0, so
    // either passes.
    QCOMPARE(rows[0][3].toLongLong(), 0);
    QCOMPARE(rows[0][4].toString(), QStringLiteral("ayse.yonetici"));
    // With "part" 18.32 - 5.5 leaves 12.82; with "all" nothing is left.
    QCOMPARE(QString::number(scrap_sum(fx), 'f', 6), QString::number(18.32 - sent, 'f', 6));
    QCOMPARE(count_where(fx, "SELECT COUNT(*) FROM stock_journal WHERE cause = ? AND grams = ?",
                         {stock_journal_cause::SCRAP, -sent}),
             1);
    // The buy-back's audit row has the same kind, so the cause inside the values picks out the
    // refinery's.
    const QString after = fx.scalar("SELECT after_values FROM audit_log WHERE kind = ? AND "
                                    "after_values LIKE '%REFINERY%'",
                                    {audit_kind::SCRAP_GOLD})
                              .toString();
    QVERIFY2(after.contains(QStringLiteral("\"note\":\"Rafineri A\"")), qPrintable(after));
    // What is left can still go; one gram more than that cannot.
    const double left = 18.32 - sent;
    QString second;
    try {
        // With "part" 12.82 g are held and 12.83 are asked for; with "all" the stock is empty and
        // 0.01 is asked for. Both must be refused.
        scrap_queries::send_to_refinery(s, left + 0.01, QString());
    } catch (const DatabaseError& e) {
        second = e.text();
    }
    QVERIFY2(second.contains(QStringLiteral("gönderilemez")), qPrintable(second));
}

// Another shop's scrap is neither counted, listed nor sendable from this one.
void TstScrapGold::other_shop_never_shows() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // The manager's shop has to match the shop the buy-back is recorded for, so it is switched to
    // 2 here.
    db_manager.set_shop_id(2);
    const Product theirs = stored_piece(s, QStringLiteral("HRD-9"), HURDA, 100.0, 0.995);
    buy_back(s, theirs, 1, 2);
    // Back to shop 1 before the checks: scrap_stock(), movements_of_shop() and send_to_refinery()
    // take no shop and go by the current one.
    db_manager.set_shop_id(1);
    const Product ours = stored_piece(s, QStringLiteral("HRD-1"), HURDA, 10.0, 0.916);
    buy_back(s, ours, 1);
    // 100.0 x 0.995 = 99.5 g for shop 2.
    QCOMPARE(scrap_sum(fx, 2), 99.5);
    // A sum that forgot the shop would give 108.66.
    QCOMPARE(scrap_queries::scrap_stock(s).has_grams, 9.16);
    const QVector<ScrapMovement> listed = scrap_queries::movements_of_shop(s);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].product_id, ours.id);
    QString refused;
    try {
        // 50 g is more than this shop's 9.16 but less than the 108.66 both hold together, so it is
        // refused only if the limit counts this shop alone.
        scrap_queries::send_to_refinery(s, 50.0, QString());
    } catch (const DatabaseError& e) {
        refused = e.text();
    }
    // The refusal names this shop's own stock, so the other's grams do not leak through the text
    // either.
    QVERIFY2(refused.contains(QStringLiteral("9.160 gr has var")), qPrintable(refused));
    QCOMPARE(scrap_sum(fx, 2), 99.5);
}

// No widgets are used, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TstScrapGold)
#include "tst_scrap_gold.moc"
