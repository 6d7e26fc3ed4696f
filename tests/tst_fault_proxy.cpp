// The fault relay itself: it counts commands and cuts where it is told.
#include "fault_proxy.h"
#include "test_support.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

// Each row puts the relay between a Qt MySQL connection and the server, breaks the link around one
// INSERT, then compares what the client was told with what a direct connection finds in the table.
// The data rows pair a cut position with whether the inserted row must exist; the test creates its
// own database and drops it at the end.
class TstFaultProxy : public QObject {
    Q_OBJECT
private slots:
    void cuts_data();
    void cuts();
};

namespace {

// Returns a connection that is not open yet: the caller sets the database name first. User and
// password are percent-decoded because the driver takes them literally.
QSqlDatabase open_through(FaultProxy& proxy, const QString& name) {
    const QUrl url(testsupport::relay_url(testsupport::mysql_server_url(), proxy.port()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(proxy.port());
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    return db;
}

} // namespace

void TstFaultProxy::cuts_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("server_ran_it");
    QTest::newRow("before sent") << int(FaultProxy::Cut::BeforeSent) << false;
    // The client sees an error here although the row exists.
    QTest::newRow("after sent") << int(FaultProxy::Cut::AfterSent) << true;
    QTest::newRow("after answer") << int(FaultProxy::Cut::AfterAnswer) << true;
}

void TstFaultProxy::cuts() {
    QFETCH(int, how);
    QFETCH(bool, server_ran_it);
    VELMORA_REQUIRE_MYSQL();
    const QString db_url = testsupport::create_mysql_database(QStringLiteral("fp"));
    const QString dbname = QUrl(db_url).path().mid(1);
    const QUrl url(testsupport::mysql_server_url());
    FaultProxy proxy(quint16(url.port()));
    {
        // This block ends the lifetime of the handle and the query before removeDatabase, which
        // needs the connection to be out of use.
        QSqlDatabase db = open_through(proxy, QStringLiteral("through"));
        db.setDatabaseName(dbname);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB"),
                 qPrintable(q.lastError().text()));
        // Connecting and CREATE TABLE also went through the relay; clearing the log leaves exactly
        // one command to compare.
        proxy.reset_log();
        QVERIFY(q.exec("SELECT 1"));
        const auto seen = proxy.commands();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QByteArray("SELECT 1"));

        proxy.cut_at_statement("insert", FaultProxy::Cut(how));
        const bool ok = q.exec("INSERT INTO t VALUES (7)");
        QVERIFY(proxy.fired());
        if (FaultProxy::Cut(how) == FaultProxy::Cut::AfterAnswer) {
            // The answer got through; the next statement meets the dead link.
            QVERIFY(ok);
            QVERIFY(!q.exec("SELECT 1"));
        } else {
            QVERIFY(!ok);
            // 2013 is a connection lost during the query, 2006 one found already gone.
            QVERIFY2(QStringList({"2013", "2006"}).contains(q.lastError().nativeErrorCode()),
                     qPrintable(q.lastError().nativeErrorCode()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("through"));

    // Read back past the relay: the server ran the statement or never saw it.
    const QString raw = QStringLiteral("raw");
    const QString error = testsupport::open_raw_connection(db_url, raw);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    {
        QSqlQuery q(QSqlDatabase::database(raw));
        // Polls because after AfterSent the server may still be committing when the client sees
        // the break, so the count can go from 0 to 1.
        QTRY_VERIFY_WITH_TIMEOUT(q.exec("SELECT COUNT(*) FROM t WHERE id = 7") && q.next() &&
                                     q.value(0).toInt() == (server_ran_it ? 1 : 0),
                                 testsupport::WAIT_MS);
    }
    QSqlDatabase::removeDatabase(raw);
    testsupport::drop_mysql_database(db_url);
}

QTEST_GUILESS_MAIN(TstFaultProxy)
#include "tst_fault_proxy.moc"
