// What the user reads when the data layer fails: a Turkish sentence for every kind of failure
// the data layer tells apart, with the driver's own text only on the "Detay" line. Errors made
// by real statements on SQLite and MariaDB are checked as well as the driver numbers alone.
#include "database/database_error.h"
#include "database/database_error_text.h"
#include "database/queries.h"
#include "tst_database_fixture.h"

#include <QSqlError>

namespace {

// What a driver reports: number and message, as the Qt drivers hand them over.
DatabaseError driver_error(const QString& code, const QString& message, bool mysql) {
    return DatabaseError::from_sql_error(
        QSqlError(QString(), message, QSqlError::StatementError, code), mysql);
}

// English words the drivers use; none belongs in the sentence.
bool has_driver_words(const QString& text) {
    for (const char* w :
         {"Cannot", "Can't", "Duplicate", "constraint", "failed", "Access", "denied", "Unknown",
          "Too many", "Data too long", "server", "connection", "Lock wait", "Deadlock"})
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

} // namespace

class TstDatabaseErrorText : public QObject {
    Q_OBJECT
private slots:
    void sentences_data();
    void sentences();
    void own_texts_stay_data();
    void own_texts_stay();
    void time_out_and_unknown_outcome();
    void real_failures_data() { VELMORA_BACKEND_ROWS(); }
    void real_failures();
};

void TstDatabaseErrorText::sentences_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("mysql");
    QTest::addColumn<QString>("driver_text");
    QTest::addColumn<QString>("sentence"); // a part of the sentence that names what happened
    QTest::newRow("1451 parent row")
        << "1451" << true << "Cannot delete or update a parent row: a foreign key constraint fails"
        << "başka kayıtlarda kullanıldığı için silinemez";
    QTest::newRow("1452 child row")
        << "1452" << true << "Cannot add or update a child row: a foreign key constraint fails"
        << "artık bulunmayan bir kayda bağlı";
    QTest::newRow("1062 duplicate") << "1062" << true << "Duplicate entry 'BIL-1' for key 'barcode'"
                                    << "Bu değer zaten kayıtlı";
    QTest::newRow("1406 too long") << "1406" << true << "Data too long for column 'name' at row 1"
                                   << "alanına sığmayacak kadar uzun";
    QTest::newRow("1040 too many connections") << "1040" << true << "Too many connections"
                                               << "çok fazla bağlantıya hizmet veriyor";
    QTest::newRow("1045 access denied")
        << "1045" << true << "Access denied for user 'kasa'@'10.0.0.5' (using password: YES)"
        << "kullanıcı adı veya şifresi kabul edilmedi";
    QTest::newRow("1044 no rights on the database")
        << "1044" << true << "Access denied for user 'kasa'@'%' to database 'jewelry_db'"
        << "veritabanı yetkisi yok";
    QTest::newRow("1049 unknown database") << "1049" << true << "Unknown database 'jewelry_db'"
                                           << "veritabanı sunucuda bulunamadı";
    QTest::newRow("2002 refused (socket)")
        << "2002" << true << "Can't connect to server on '127.0.0.1' (115)"
        << "Veritabanı sunucusuna bağlanılamadı";
    QTest::newRow("2003 refused (TCP)")
        << "2003" << true << "Can't connect to MySQL server on '127.0.0.1' (111)"
        << "Veritabanı sunucusuna bağlanılamadı";
    QTest::newRow("2005 unknown host")
        << "2005" << true << "Unknown MySQL server host 'db.magaza' (-2)"
        << "sunucusunun adı bulunamadı";
    QTest::newRow("2006 gone away") << "2006" << true << "MySQL server has gone away"
                                    << "bağlantısı işlem sırasında koptu";
    QTest::newRow("2013 lost") << "2013" << true << "Lost connection to server during query"
                               << "bağlantısı işlem sırasında koptu";
    QTest::newRow("1205 lock wait")
        << "1205" << true << "Lock wait timeout exceeded; try restarting transaction"
        << "başka bir kasada da değiştiriliyordu";
    QTest::newRow("1213 deadlock")
        << "1213" << true << "Deadlock found when trying to get lock; try restarting transaction"
        << "başka bir kasada da değiştiriliyordu";
    QTest::newRow("1146 missing table") << "1146" << true << "Table 'shop.products' doesn't exist"
                                        << "beklenen bir tablo yok";
    QTest::newRow("other server error") << "1064" << true << "You have an error in your SQL syntax"
                                        << "Veritabanı işlemi tamamlanamadı";
    QTest::newRow("sqlite foreign key") << "787" << false << "FOREIGN KEY constraint failed"
                                        << "başka kayıtlara bağlı olduğu için";
    QTest::newRow("sqlite unique")
        << "2067" << false << "UNIQUE constraint failed: products.barcode"
        << "Bu değer zaten kayıtlı";
    QTest::newRow("sqlite primary key")
        << "1555" << false << "UNIQUE constraint failed: products.id"
        << "Bu değer zaten kayıtlı";
    QTest::newRow("sqlite not null")
        << "1299" << false << "NOT NULL constraint failed: products.name"
        << "Zorunlu bir alan boş kaldı";
    QTest::newRow("sqlite busy") << "5" << false << "database is locked"
                                 << "başka bir işlemle meşgul";
    QTest::newRow("sqlite read-only") << "8" << false << "attempt to write a readonly database"
                                      << "salt okunur";
    QTest::newRow("sqlite cannot open") << "14" << false << "unable to open database file"
                                        << "dosyası açılamadı";
    QTest::newRow("sqlite disk full") << "13" << false << "database or disk is full"
                                      << "Diskte yer kalmadığı";
    QTest::newRow("sqlite other") << "1" << false << "no such table: products"
                                  << "Veritabanı işlemi tamamlanamadı";
}

void TstDatabaseErrorText::sentences() {
    QFETCH(QString, code);
    QFETCH(bool, mysql);
    QFETCH(QString, driver_text);
    QFETCH(QString, sentence);
    const DatabaseError e = driver_error(code, driver_text, mysql);
    const QString text = user_text(e);
    QVERIFY2(text.contains(sentence), qPrintable(text));
    QVERIFY2(!has_driver_words(text), qPrintable(text));
    QVERIFY2(!text.contains(code), qPrintable(text));
    // It says what to do, too.
    bool advises = false;
    for (const QString& advice : {QStringLiteral("deneyin"), QStringLiteral("haber verin"),
                                  QStringLiteral("bırakın"), QStringLiteral("kontrol edin")})
        advises = advises || text.contains(advice);
    QVERIFY2(advises, qPrintable(text));
    QCOMPARE(detail_line(e), QStringLiteral("Detay: ") + code + QStringLiteral(": ") + driver_text);
    QCOMPARE(user_message(e), text + QLatin1Char('\n') + detail_line(e));
}

void TstDatabaseErrorText::own_texts_stay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("gone product") << "Ürün bulunamadı (silinmiş olabilir): \"Kolye\". İşlem "
                                     "kaydedilmedi."
                                  << "";
    QTest::newRow("barcode taken") << "BIL-1 barkodu bu dükkanda zaten kullanımda; yeni barkod "
                                      "çekildi."
                                   << "barcode-in-use";
}

void TstDatabaseErrorText::own_texts_stay() {
    QFETCH(QString, text);
    QFETCH(QString, code);
    const DatabaseError e(text, code);
    QCOMPARE(user_text(e), text);
    QVERIFY(detail_line(e).isEmpty());
    QCOMPARE(user_message(e), text);
}

void TstDatabaseErrorText::time_out_and_unknown_outcome() {
    const DatabaseError lost = driver_error("2013", "Lost connection to server during query", true);
    const DatabaseError slow = lost.as_time_out(10);
    QVERIFY2(user_text(slow).contains("zamanında yanıt vermedi"), qPrintable(user_text(slow)));
    QVERIFY(detail_line(slow).contains("Lost connection"));

    const DatabaseError unknown = lost.with_outcome_unknown();
    QVERIFY2(user_text(unknown).contains("kaydedilip kaydedilmediği doğrulanamadı"),
             qPrintable(user_text(unknown)));
    QVERIFY(!has_driver_words(user_text(unknown)));
    QVERIFY(detail_line(unknown).startsWith("Detay: 2013: Lost connection"));
}

// Statements the shop's database refuses, on each backend.
void TstDatabaseErrorText::real_failures() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const Product sold = stored_sold_product(s, QStringLiteral("SOLD-1"));
    try {
        queries::delete_product(s, sold.id);
        QFAIL("a sold product was deleted");
    } catch (const DatabaseError& e) {
        s.rollback();
        const QString text = user_text(e);
        QVERIFY2(text.contains(fx.mysql ? "başka kayıtlarda kullanıldığı için silinemez"
                                        : "başka kayıtlara bağlı olduğu için"),
                 qPrintable(text));
        QVERIFY2(!has_driver_words(text), qPrintable(text));
        QVERIFY2(detail_line(e).contains(fx.mysql ? "1451" : "FOREIGN KEY"),
                 qPrintable(detail_line(e)));
    }

    try {
        s.exec(QStringLiteral("INSERT INTO products (id, shop_id, barcode, name, category) "
                              "VALUES (?, 1, 'DUP-1', 'Yüzük', 'Yüzük')"),
               {sold.id});
        QFAIL("a second row took the same id");
    } catch (const DatabaseError& e) {
        s.rollback();
        QVERIFY2(user_text(e).contains("Bu değer zaten kayıtlı"), qPrintable(user_message(e)));
        QVERIFY2(detail_line(e).contains(fx.mysql ? "1062" : "UNIQUE"), qPrintable(detail_line(e)));
    }
}

QTEST_GUILESS_MAIN(TstDatabaseErrorText)
#include "tst_database_error_text.moc"
