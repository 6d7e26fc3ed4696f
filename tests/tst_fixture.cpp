// The shared database fixture itself: a set-up step that fails must fail the case it belongs
// to, with the driver's text, and leave the other cases of the executable running. The cases
// that fail on purpose live in FixtureProbe, which this test runs as a child process.
#include "closed_port.h"
#include "database_fixture.h"

#include <QProcess>
#include <QRegularExpression>

class FixtureProbe : public QObject {
    Q_OBJECT
private slots:
    void before_data() { VELMORA_BACKEND_ROWS(); }
    void before() {
        OPEN_BACKEND(fx);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 0);
    }
    void bad_statement_data() { VELMORA_BACKEND_ROWS(); }
    void bad_statement() {
        OPEN_BACKEND(fx);
        fx.raw_exec(QStringLiteral("INSERT INTO no_such_table (id) VALUES (1)"));
    }
    void unreachable_server() {
        // The probe's MariaDB URL points at a closed port.
        OPEN_MARIADB(fx);
    }
    void after_data() { VELMORA_BACKEND_ROWS(); }
    void after() {
        OPEN_BACKEND(fx);
        fx.raw_exec(QStringLiteral("INSERT INTO products (shop_id, barcode, name) "
                                   "VALUES (1, 'P-1', 'Yüzük')"));
        QCOMPARE(fx.scalar(QStringLiteral("SELECT name FROM products")).toString(),
                 QStringLiteral("Yüzük"));
    }
};

class TestFixture : public QObject {
    Q_OBJECT
private slots:
    void failed_setup_fails_only_its_own_case();
};

void TestFixture::failed_setup_fails_only_its_own_case() {
    VELMORA_REQUIRE_MYSQL();
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_FIXTURE_PROBE"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-o"), QStringLiteral("-,txt")});
    QVERIFY(probe.waitForFinished(4 * testsupport::WAIT_MS));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit, qPrintable(out));
    for (const char* backend : {"sqlite", "mariadb"}) {
        const QString b = QString::fromLatin1(backend);
        QVERIFY2(out.contains(QStringLiteral("PASS   : FixtureProbe::before(%1)").arg(b)),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : FixtureProbe::after(%1)").arg(b)),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : FixtureProbe::bad_statement(%1) raw "
                                             "statement failed: INSERT INTO no_such_table")
                                  .arg(b)),
                 qPrintable(out));
    }
    // The drivers' own words.
    QVERIFY2(out.contains(QStringLiteral("no such table: no_such_table")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("doesn't exist")), qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression(
                 QStringLiteral("FAIL!  : FixtureProbe::unreachable_server\\(\\) .*\\(cannot "
                                "reach test MariaDB: "))),
             qPrintable(out));
    // The other cases (and the test case set-up and clean-up) ran and passed.
    QVERIFY2(out.contains(QStringLiteral("Totals: 6 passed, 2 failed")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Totals: 2 passed, 1 failed")), qPrintable(out));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VELMORA_FIXTURE_PROBE")) {
        // Every case but the unreachable one uses the real server.
        const QString server = testsupport::mysql_server_url();
        FixtureProbe probe;
        int failed = 0;
        {
            QStringList args = app.arguments();
            args << QStringLiteral("before") << QStringLiteral("bad_statement")
                 << QStringLiteral("after");
            failed += QTest::qExec(&probe, args);
        }
        QUrl dead(server);
        dead.setPort(testsupport::closed_port());
        qputenv("VELMORA_TEST_MYSQL_URL", dead.toString().toUtf8());
        QStringList args = app.arguments();
        args << QStringLiteral("unreachable_server");
        failed += QTest::qExec(&probe, args);
        return failed;
    }
    TestFixture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fixture.moc"
