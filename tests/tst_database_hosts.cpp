// A database URL naming several servers, on the single test server and closed loopback ports:
// a refused server is passed over for the next one of the list, the one that answered is where
// new connections start, and when none answers the last failure is reported.

#include "closed_port.h"
#include "database/db_connection.h"
#include "test_support.h"

#include <QUrl>
#include <QtTest>

class TstDatabaseHosts : public QObject {
    Q_OBJECT

    QString url_; // a fresh database on the test server

    // The test database's URL with the servers listed; "live" stands for the test server,
    // "closed" for a loopback port nobody listens on.
    QString with_hosts(const QStringList& hosts) const {
        const QUrl u(url_);
        QStringList list;
        for (const QString& h : hosts)
            list << (h == QLatin1String("live")
                         ? QStringLiteral("%1:%2").arg(u.host()).arg(u.port())
                         : QStringLiteral("127.0.0.1:%1").arg(testsupport::closed_port()));
        return QStringLiteral("mysql://%1:%2@%3%4%5")
            .arg(u.userName(QUrl::FullyEncoded), u.password(QUrl::FullyEncoded),
                 list.join(QLatin1Char(',')), u.path(),
                 u.hasQuery() ? QLatin1Char('?') + u.query(QUrl::FullyEncoded) : QString());
    }

private slots:
    void init() {
        VELMORA_REQUIRE_MYSQL();
        url_ = testsupport::create_mysql_database(QStringLiteral("hosts"));
    }
    void cleanup() {
        if (db_manager.is_open()) SessionLocal().close();
        if (!url_.isEmpty()) testsupport::drop_mysql_database(url_);
        url_.clear();
    }

    void refused_servers_are_passed_over_data() {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<int>("passed_over");
        QTest::newRow("first answers") << QStringList{"live", "closed"} << 0;
        QTest::newRow("first refused") << QStringList{"closed", "live"} << 1;
        QTest::newRow("two refused") << QStringList{"closed", "closed", "live"} << 2;
    }

    void refused_servers_are_passed_over() {
        QFETCH(QStringList, hosts);
        QFETCH(int, passed_over);
        db_manager.init_db(with_hosts(hosts));
        testsupport::StdoutCapture out;
        Session& s = SessionLocal();
        QSqlQuery q = s.exec(QStringLiteral("SELECT DATABASE()"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QUrl(url_).path().mid(1));
        QCOMPARE(s.connection().port(), QUrl(url_).port());
        const QString printed = testsupport::program_output(out);
        QCOMPARE(int(printed.count(QStringLiteral("trying the next one..."))), passed_over);
        QVERIFY2(!printed.contains(QUrl(url_).password()), qPrintable(printed));

        // The next connection starts with the server that answered.
        s.close();
        s.exec(QStringLiteral("SELECT 1"));
        QCOMPARE(int(testsupport::program_output(out).count(QStringLiteral("trying the next"))),
                 passed_over);
    }

    void no_server_answers_data() {
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("one server") << QStringList{"closed"};
        QTest::newRow("three servers") << QStringList{"closed", "closed", "closed"};
    }

    void no_server_answers() {
        QFETCH(QStringList, hosts);
        db_manager.init_db(with_hosts(hosts));
        testsupport::StdoutCapture out;
        try {
            SessionLocal().exec(QStringLiteral("SELECT 1"));
            QFAIL("a statement ran without a server");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.is_operational(), qPrintable(e.text()));
        }
        QCOMPARE(int(testsupport::program_output(out).count(QStringLiteral("trying the next"))),
                 int(hosts.size()) - 1);
    }
};

QTEST_GUILESS_MAIN(TstDatabaseHosts)
#include "tst_database_hosts.moc"
