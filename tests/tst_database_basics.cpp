// Data-layer rules that need no database server: URLs, the coin catalogue and the
// reconnect-retry rule itself. The first case runs before any init_db of this process.
#include "database/db_connection.h"
#include "database/db_url.h"
#include "database/init_db.h"
#include "database/sql_values.h"
#include "models/sarrafiye_catalogue.h"
#include "test_support.h"

#include <QtTest>
#include <cstring>

class TstDatabaseBasics : public QObject {
    Q_OBJECT

private slots:
    void get_session_before_init_db();
    void parse_url_data();
    void parse_url();
    void parse_host_list_data();
    void parse_host_list();
    void time_limits_data();
    void time_limits();
    void bad_url_fails_init_db_data();
    void bad_url_fails_init_db();
    void printed_url_hides_password_data();
    void printed_url_hides_password();
    void form_encoding_round_trip();
    void set_shop_id_prints();
    void echo_logs_statements_without_values();
    void retry_rule_data();
    void retry_rule();
    void retry_rolls_back_every_failed_attempt();
    void catalogue_table();
    void find_sarrafiye_is_exact_data();
    void find_sarrafiye_is_exact();
    void normalize_name_groups_data();
    void normalize_name_groups();
    void report_order();
    void number_text_reads_as_qt_reads_it_data();
    void number_text_reads_as_qt_reads_it();
};

void TstDatabaseBasics::get_session_before_init_db() {
    QVERIFY(!db_manager.is_open());
    try {
        db_manager.get_session();
        QFAIL("get_session must fail before init_db");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.text(), QStringLiteral("Database not initialized! Call init_db first."));
    }
    try {
        SessionLocal();
        QFAIL("SessionLocal must fail before init_db");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.text(), QStringLiteral("Database not initialized! Call init_db first."));
    }
}

void TstDatabaseBasics::parse_url_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("mysql");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");

    QTest::newRow("offline file") << "sqlite:///jewelry_system.db" << false << "jewelry_system.db"
                                  << ""
                                  << ""
                                  << "" << 0 << "";
    QTest::newRow("absolute file") << "sqlite:////tmp/x/shop.db" << false << "/tmp/x/shop.db"
                                   << ""
                                   << ""
                                   << "" << 0 << "";
    QTest::newRow("plain mysql") << "mysql://kasa:gizli@db.example:3307/jewelry_db" << true << ""
                                 << "kasa"
                                 << "gizli"
                                 << "db.example" << 3307 << "jewelry_db";
    QTest::newRow("blank and at sign") << "mysql://kasa+1:a+b%40c@10.0.0.5:3306/j" << true << ""
                                       << "kasa 1"
                                       << "a b@c"
                                       << "10.0.0.5" << 3306 << "j";
    QTest::newRow("utf8 bytes") << "mysql://%C5%9Fube:%C4%B0%C5%9F%3A%2F@h:1/d" << true << ""
                                << QString::fromUtf8("şube") << QString::fromUtf8("İş:/") << "h"
                                << 1 << "d";
    QTest::newRow("empty user and password") << "mysql://:@localhost:3306/jewelry_db" << true << ""
                                             << ""
                                             << ""
                                             << "localhost" << 3306 << "jewelry_db";
    QTest::newRow("default port") << "mysql://u:p@host/db" << true << ""
                                  << "u"
                                  << "p"
                                  << "host" << 3306 << "db";
}

void TstDatabaseBasics::parse_url() {
    QFETCH(QString, url);
    QFETCH(bool, mysql);
    const DbUrl u = DbUrl::parse(url);
    QCOMPARE(u.kind == DbUrl::Kind::Mysql, mysql);
    if (!mysql) {
        QFETCH(QString, path);
        QCOMPARE(u.sqlite_path, path);
        return;
    }
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QCOMPARE(u.user, user);
    QCOMPARE(u.password, password);
    QCOMPARE(u.host, host);
    QCOMPARE(u.port, port);
    QCOMPARE(u.database, database);
}

void TstDatabaseBasics::parse_host_list_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("hosts");
    QTest::newRow("one host") << "mysql://u:p@db:3307/d" << QStringList{"db:3307"};
    QTest::newRow("no host") << "mysql://u:p@/d" << QStringList{"localhost:3306"};
    QTest::newRow("three nodes") << "mysql://u:p@10.0.0.1:3306,10.0.0.2:3307,10.0.0.3:3308/d"
                                 << QStringList{"10.0.0.1:3306", "10.0.0.2:3307", "10.0.0.3:3308"};
    QTest::newRow("port left out") << "mysql://u:p@a,b:4000/d" << QStringList{"a:3306", "b:4000"};
    QTest::newRow("bracketed ipv6")
        << "mysql://u:p@[::1]:3310,[fe80::2]/d" << QStringList{"::1:3310", "fe80::2:3306"};
    QTest::newRow("password with comma")
        << "mysql://u:a%2Cb@h1:1,h2:2/d" << QStringList{"h1:1", "h2:2"};
}

void TstDatabaseBasics::parse_host_list() {
    QFETCH(QString, url);
    QFETCH(QStringList, hosts);
    const DbUrl u = DbUrl::parse(url);
    QStringList got;
    for (const DbHost& h : u.hosts)
        got << QStringLiteral("%1:%2").arg(h.host).arg(h.port);
    QCOMPARE(got, hosts);
    QCOMPARE(u.host, u.hosts.first().host);
    QCOMPARE(u.port, u.hosts.first().port);
    QCOMPARE(u.database, QStringLiteral("d"));
}

void TstDatabaseBasics::time_limits_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QList<int>>("limits"); // connect, read, write, lock wait
    QTest::newRow("defaults") << "mysql://u:p@h/d" << QList<int>{5, 8, 8, 5};
    QTest::newRow("all four") << "mysql://u:p@h:1/d?connect_timeout=1&read_timeout=2&"
                                 "write_timeout=3&lock_wait_timeout=4"
                              << QList<int>{1, 2, 3, 4};
    QTest::newRow("one given") << "mysql://u:p@h/d?read_timeout=20" << QList<int>{5, 20, 8, 5};
    QTest::newRow("other options ignored")
        << "mysql://u:p@h/d?charset=utf8mb4&lock_wait_timeout=3&ssl=0" << QList<int>{5, 8, 8, 3};
    QTest::newRow("host list") << "mysql://u:p@a:1,b:2/d?connect_timeout=2"
                               << QList<int>{2, 8, 8, 5};
    QTest::newRow("no database name")
        << "mysql://u:p@h:1/?write_timeout=9" << QList<int>{5, 8, 9, 5};
    QTest::newRow("bounds") << "mysql://u:p@h/d?connect_timeout=1&read_timeout=3600"
                            << QList<int>{1, 3600, 8, 5};
    QTest::newRow("last one counts")
        << "mysql://u:p@h/d?read_timeout=2&read_timeout=3" << QList<int>{5, 3, 8, 5};
}

void TstDatabaseBasics::time_limits() {
    QFETCH(QString, url);
    QFETCH(QList<int>, limits);
    const DbUrl u = DbUrl::parse(url);
    QCOMPARE((QList<int>{u.connect_timeout_s, u.read_timeout_s, u.write_timeout_s,
                         u.lock_wait_timeout_s}),
             limits);
    QCOMPARE(u.user, QStringLiteral("u"));
    QCOMPARE(u.password, QStringLiteral("p"));
    QVERIFY(!u.database.contains(QLatin1Char('?')));
}

void TstDatabaseBasics::bad_url_fails_init_db_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("no scheme") << "jewelry_system.db";
    QTest::newRow("unknown kind") << "postgresql://u:p@h:5432/d";
    QTest::newRow("port not a number") << "mysql://u:p@host:abc/jewelry_db";
    QTest::newRow("port out of range") << "mysql://u:p@host:70000/jewelry_db";
    QTest::newRow("empty entry in host list") << "mysql://u:p@a:1,,b:2/jewelry_db";
    QTest::newRow("trailing comma in host list") << "mysql://u:p@a:1,/jewelry_db";
    QTest::newRow("bad port in host list") << "mysql://u:p@a:1,b:x/jewelry_db";
    QTest::newRow("sqlite without file") << "sqlite:///";
    QTest::newRow("sqlite with host") << "sqlite://host/file.db";
    QTest::newRow("empty") << "";
    QTest::newRow("time limit zero") << "mysql://u:p@h/d?read_timeout=0";
    QTest::newRow("time limit negative") << "mysql://u:p@h/d?connect_timeout=-1";
    QTest::newRow("time limit too long") << "mysql://u:p@h/d?lock_wait_timeout=3601";
    QTest::newRow("time limit not a number") << "mysql://u:p@h/d?write_timeout=abc";
    QTest::newRow("time limit in fractions") << "mysql://u:p@h/d?read_timeout=1.5";
    QTest::newRow("time limit with unit") << "mysql://u:p@h/d?read_timeout=5s";
    QTest::newRow("time limit empty") << "mysql://u:p@h/d?connect_timeout=";
    QTest::newRow("time limit without value") << "mysql://u:p@h/d?connect_timeout";
}

void TstDatabaseBasics::bad_url_fails_init_db() {
    QFETCH(QString, url);
    const bool was_open = db_manager.is_open();
    try {
        db_manager.init_db(url);
        QFAIL("init_db accepted a bad URL");
    } catch (const DatabaseError& e) {
        QVERIFY(!e.text().isEmpty());
        if (url.contains(QLatin1String("timeout")))
            QVERIFY2(e.text().contains(QStringLiteral("_timeout \"")) &&
                         e.text().contains(QStringLiteral("\" geçersiz: 1 ile 3600 arasında tam "
                                                          "saniye olmalı")),
                     qPrintable(e.text()));
    }
    QCOMPARE(db_manager.is_open(), was_open);
}

void TstDatabaseBasics::printed_url_hides_password_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("printed");
    QTest::newRow("offline") << "sqlite:///jewelry_system.db"
                             << "Database connected to: sqlite:///jewelry_system.db";
    QTest::newRow("mysql") << "mysql://kasa:S3cret%40x@127.0.0.1:1/jewelry_db"
                           << "Database connected to: mysql://kasa:***@127.0.0.1:1/jewelry_db";
    QTest::newRow("password with blank") << "mysql://kasa:bir+iki@h:3306/d"
                                         << "Database connected to: mysql://kasa:***@h:3306/d";
    QTest::newRow("with time limits")
        << "mysql://kasa:S3cret@h:3306/d?connect_timeout=2&read_timeout=3"
        << "Database connected to: mysql://kasa:***@h:3306/d?connect_timeout=2&read_timeout=3";
}

void TstDatabaseBasics::printed_url_hides_password() {
    QFETCH(QString, url);
    QFETCH(QString, printed);
    QString out;
    {
        testsupport::StdoutCapture capture;
        db_manager.init_db(url); // opens no connection, so the unreachable host is fine
        out = capture.text();
    }
    QCOMPARE(out, printed + QLatin1Char('\n'));
    QVERIFY(!out.contains(QLatin1String("S3cret")));
    QVERIFY(!out.contains(QLatin1String("iki")));
    QCOMPARE(db_manager.url(), url);
}

void TstDatabaseBasics::form_encoding_round_trip() {
    const QString password = QString::fromUtf8("a b@c/d:e%f+g~h_i.j-kİş");
    const QString encoded = form_encode(password);
    QCOMPARE(encoded, QStringLiteral("a+b%40c%2Fd%3Ae%25f%2Bg~h_i.j-k%C4%B0%C5%9F"));
    QCOMPARE(form_decode(encoded), password);
    const DbUrl u = DbUrl::parse(QStringLiteral("mysql://u:%1@h:1/d").arg(encoded));
    QCOMPARE(u.password, password);
}

void TstDatabaseBasics::set_shop_id_prints() {
    QString out;
    {
        testsupport::StdoutCapture capture;
        db_manager.set_shop_id(7);
        out = capture.text();
    }
    QCOMPARE(out, QStringLiteral("Active Shop ID set to: 7\n"));
    QCOMPARE(db_manager.current_shop_id(), 7);
    db_manager.set_shop_id(1);
}

void TstDatabaseBasics::echo_logs_statements_without_values() {
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite:///") + dir.filePath(QStringLiteral("e.db"));
    for (const bool echo : {true, false}) {
        db_manager.init_db(url, echo);
        Session& s = db_manager.get_session();
        QString out;
        {
            testsupport::StdoutCapture capture;
            s.exec(QStringLiteral("SELECT ?   AS v"), {QStringLiteral("bound-value")});
            out = capture.text();
        }
        s.close();
        QCOMPARE(out, echo ? QStringLiteral("SQL: SELECT ? AS v\n") : QString());
    }
}

void TstDatabaseBasics::retry_rule_data() {
    QTest::addColumn<QString>("error_text");
    QTest::addColumn<bool>("retried");
    QTest::newRow("2006 with number") << "2006: Server has gone away" << true;
    QTest::newRow("phrase only") << "MySQL server has gone away" << true;
    QTest::newRow("digits anywhere") << "error 120064 somewhere" << true;
    QTest::newRow("lost during query") << "2013: Lost connection to server during query" << false;
    QTest::newRow("syntax error") << "1064: You have an error in your SQL syntax" << false;
    QTest::newRow("locked") << "5: database is locked" << false;
}

void TstDatabaseBasics::retry_rule() {
    QFETCH(QString, error_text);
    QFETCH(bool, retried);
    QTemporaryDir dir;
    db_manager.init_db(QStringLiteral("sqlite:///") + dir.filePath(QStringLiteral("r.db")));
    Session& s = db_manager.get_session();

    // Once: a failing first attempt; twice: both attempts fail.
    for (const bool fail_twice : {false, true}) {
        QList<int> attempts;
        QString out;
        bool threw = false;
        {
            testsupport::StdoutCapture capture;
            try {
                run_with_reconnect_retry(
                    s,
                    QStringLiteral("Connection lost in checkout (attempt {attempt}), retrying..."),
                    [&](int attempt) {
                        attempts << attempt;
                        if (attempt == 0 || fail_twice) throw DatabaseError(error_text);
                    });
            } catch (const DatabaseError& e) {
                threw = true;
                QCOMPARE(e.text(), error_text);
            }
            out = capture.text();
        }
        const QString line =
            QStringLiteral("Connection lost in checkout (attempt 0), retrying...\n");
        if (retried) {
            QCOMPARE(attempts, (QList<int>{0, 1}));
            QCOMPARE(out, line);
            QCOMPARE(threw, fail_twice);
        } else {
            QCOMPARE(attempts, QList<int>{0});
            QCOMPARE(out, QString());
            QVERIFY(threw);
        }
    }
    s.close();
}

void TstDatabaseBasics::retry_rolls_back_every_failed_attempt() {
    QTemporaryDir dir;
    db_manager.init_db(QStringLiteral("sqlite:///") + dir.filePath(QStringLiteral("r.db")));
    Session& s = db_manager.get_session();
    s.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    run_with_reconnect_retry(s, QStringLiteral("retrying..."), [&](int attempt) {
        Transaction t(s);
        s.exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {attempt});
        if (attempt == 0) throw DatabaseError(QStringLiteral("2006: Server has gone away"));
        t.commit();
    });
    QSqlQuery q = s.exec(QStringLiteral("SELECT v FROM t"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(!q.next());
    q = QSqlQuery();
    // A non-database error is rolled back too and is never retried.
    int runs = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             run_with_reconnect_retry(s, QStringLiteral("x"), [&](int) {
                                 ++runs;
                                 s.begin();
                                 s.exec(QStringLiteral("INSERT INTO t (v) VALUES (9)"));
                                 throw std::runtime_error("2006 but not a database error");
                             }));
    QCOMPARE(runs, 1);
    QVERIFY(!s.in_transaction());
    q = s.exec(QStringLiteral("SELECT COUNT(*) FROM t"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    q = QSqlQuery();
    s.close();
}

void TstDatabaseBasics::catalogue_table() {
    const auto& c = SARRAFIYE_CATALOGUE();
    QCOMPARE(c.size(), 11);
    const QStringList names = {"Yeni Çeyrek", "Eski Çeyrek", "Yeni Yarım",  "Eski Yarım",
                               "Yeni Tam",    "Eski Tam",    "Yeni Gremse", "Eski Gremse",
                               "Ata Lira",    "Reşat Lira",  "Hamit Lira"};
    const QStringList codes = {"CY-1", "CY-2", "YR-1",  "YR-2",  "TM-1", "TM-2",
                               "GR-1", "GR-2", "ATA-1", "RST-1", "HMT-1"};
    const QStringList keys = {"CEYREK_YENI", "CEYREK_ESKI", "YARIM_YENI",  "YARIM_ESKI",
                              "TAM_YENI",    "TAM_ESKI",    "GREMSE_YENI", "GREMSE_ESKI",
                              "ATA_LIRA",    "RESAT",       "HAMIT"};
    const QStringList groups = {"Çeyrek", "Çeyrek", "Yarım",    "Yarım",      "Tam",       "Tam",
                                "Gremse", "Gremse", "Ata Lira", "Reşat Lira", "Hamit Lira"};
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(c[i].name, names[i]);
        QCOMPARE(c[i].fixed_code, codes[i]);
        QCOMPARE(c[i].rate_key, keys[i]);
        QCOMPARE(c[i].report_group, groups[i]);
        QCOMPARE(c[i].key_in_feed, i < 8);
        QCOMPARE(normalize_name(c[i].name), c[i].report_group);
    }
}

void TstDatabaseBasics::find_sarrafiye_is_exact_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("exact") << "Yeni Çeyrek"
                           << "CY-1";
    QTest::newRow("lira") << "Reşat Lira"
                          << "RST-1";
    QTest::newRow("lower case") << "yeni çeyrek"
                                << "";
    QTest::newRow("without Turkish letter") << "Yeni Ceyrek"
                                            << "";
    QTest::newRow("dotless vs dotted") << "Resat Lira"
                                       << "";
    QTest::newRow("trailing blank") << "Yeni Tam "
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstDatabaseBasics::find_sarrafiye_is_exact() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    const SarrafiyeCoin* coin = find_sarrafiye(name);
    if (code.isEmpty()) {
        QVERIFY(coin == nullptr);
    } else {
        QVERIFY(coin != nullptr);
        QCOMPARE(coin->fixed_code, code);
    }
}

void TstDatabaseBasics::normalize_name_groups_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::newRow("new quarter") << "Yeni Çeyrek"
                                 << "Çeyrek";
    QTest::newRow("old gremse") << "Eski Gremse"
                                << "Gremse";
    QTest::newRow("ata stays") << "Ata Lira"
                               << "Ata Lira";
    QTest::newRow("outside catalogue") << "Yeni Beşli Eski Altın"
                                       << "Beşli Altın";
    QTest::newRow("every occurrence") << "Yeni Yeni Tam"
                                      << "Tam";
    QTest::newRow("without trailing blank") << "Eski"
                                            << "Eski";
    QTest::newRow("blanks trimmed") << "  Yarım  "
                                    << "Yarım";
    QTest::newRow("tab, line break and no-break space trimmed") << "\tYeni Tam\u00a0\r\n"
                                                                << "Tam";
    QTest::newRow("white space inside kept") << "Ata\tLira"
                                             << "Ata\tLira";
}

void TstDatabaseBasics::normalize_name_groups() {
    QFETCH(QString, name);
    QFETCH(QString, group);
    QCOMPARE(normalize_name(name), group);
}

void TstDatabaseBasics::report_order() {
    QStringList groups = {"Zeta",  "Hamit Lira", "Ata Lira",   "Ärger", "Tam", "Çeyrek",
                          "Beşli", "Gremse",     "Reşat Lira", "Yarım", "Abc"};
    sort_report_groups(groups);
    const QStringList expected = {"Çeyrek",   "Yarım",      "Tam",        "Gremse",
                                  "Ata Lira", "Reşat Lira", "Hamit Lira", "Abc",
                                  "Beşli",    "Zeta",       "Ärger"};
    QCOMPARE(groups, expected);
}

void TstDatabaseBasics::number_text_reads_as_qt_reads_it_data() {
    QTest::addColumn<QString>("text");
    // What MariaDB writes for a double, and text an older file may hold in a REAL column.
    for (const char* t : {"12344.6",
                          "0.30000000000000004",
                          "0.3333333333333333",
                          "123456.78",
                          "-2950",
                          "1.0000000000000001e305",
                          "5e-324",
                          "1.7976931348623157e308",
                          "0.00000025",
                          "0",
                          "-0",
                          "2.5E-7",
                          ".5",
                          "5.",
                          "+3",
                          " 12.5",
                          "12.5 ",
                          "1,5",
                          "inf",
                          "nan",
                          "",
                          "abc",
                          "1e400",
                          "12.5.1",
                          "--1",
                          "1e",
                          "123456789012345678901234567890123456789012345678901234567890123456"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TstDatabaseBasics::number_text_reads_as_qt_reads_it() {
    QFETCH(QString, text);
    const double expected = QVariant(text).toDouble();
    const double read = sql_values::to_double(QVariant(text));
    // Bit for bit (QCOMPARE on doubles forgives the last digits; NaN never equals itself).
    QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0,
             qPrintable(QStringLiteral("%1 read as %2, Qt reads %3")
                            .arg(text)
                            .arg(read, 0, 'g', 17)
                            .arg(expected, 0, 'g', 17)));
}

QTEST_GUILESS_MAIN(TstDatabaseBasics)
#include "tst_database_basics.moc"
