// The database connection's transport security: the URL's TLS options, a server whose
// certificate is checked (chain and host name) before the password is sent, and servers that
// refuse plain MySQL. Certificates are made here with openssl for private servers of the
// test's own; the shared test server's CA comes in its URL.

#include "database/database_error.h"
#include "database/database_error_text.h"
#include "database/db_connection.h"
#include "database/db_url.h"
#include "private_mariadb.h"
#include "run_command.h"
#include "test_support.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

namespace {

// A CA with a certificate for 127.0.0.1, a certificate of the same CA for another host, and a
// second CA that signed nothing the servers use.
struct Certificates {
    // Removed from disk together with this object, so a server started with server_options() must
    // be gone before the Certificates it came from.
    QTemporaryDir dir;
    // Empty while no openssl call has failed. The constructor cannot return a result, so a test
    // must look here before it uses a path.
    QString error;

    QString path(const QString& name) const { return dir.filePath(name); }

    // The directory is handed on as the place to run in, because the arguments name files bare,
    // such as ca.key, while path() looks for them in `dir`. The result comes from `error`, which
    // is not cleared, so after one failed call a later run() returns false even if its own command
    // succeeded.
    bool run(const QStringList& args) {
        const auto r = testsupport::run_command(QStringLiteral("openssl"), args, dir.path());
        if (!r.finished || r.exit_code != 0) error = QStringLiteral("openssl: ") + r.output;
        return error.isEmpty();
    }

    // With -x509 the request is signed by its own key at once, which makes it a root. -nodes
    // leaves the key without a passphrase, so that signing in make_server() does not stop to ask
    // for one. Leaves <name>.key and <name>.pem, the pair make_server() expects for its `ca`.
    bool make_ca(const QString& name) {
        return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
                    "/CN=" + name, "-keyout", name + ".key", "-out", name + ".pem"});
    }

    // Takes two steps: a key with a signing request, then a certificate signed by `ca`, whose
    // files must exist already. The common name is just `name`, as in "server", so the host check
    // has to be met by `alt_names`. These go through an extension file given to the signing step,
    // since extensions asked for in a request are not copied by default.
    bool make_server(const QString& name, const QString& ca, const QString& alt_names) {
        QFile ext(path(name + ".ext"));
        if (!ext.open(QIODevice::WriteOnly)) return false;
        ext.write(("subjectAltName=" + alt_names + "\n").toUtf8());
        // Writes out what QFile still buffers; openssl reads the file from another process.
        ext.close();
        return run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout",
                    name + ".key", "-out", name + ".csr"}) &&
               run({"x509", "-req", "-days", "30", "-in", name + ".csr", "-CA", ca + ".pem",
                    "-CAkey", ca + ".key", "-CAcreateserial", "-extfile", name + ".ext", "-out",
                    name + ".pem"});
    }

    Certificates() {
        if (testsupport::find_program(QStringLiteral("openssl")).isEmpty()) {
            error = QStringLiteral("openssl not found");
            return;
        }
        // The chain stops at the first step that fails. Both certificates need ca.key and ca.pem,
        // so "ca" has to come first; "other_ca" may stand anywhere.
        make_ca(QStringLiteral("ca")) && make_ca(QStringLiteral("other_ca")) &&
            make_server(QStringLiteral("server"), QStringLiteral("ca"),
                        QStringLiteral("IP:127.0.0.1,DNS:localhost")) &&
            make_server(QStringLiteral("elsewhere"), QStringLiteral("ca"),
                        QStringLiteral("DNS:db.elsewhere.example"));
    }

    // `cert` is a base name: "elsewhere" gives elsewhere.pem and elsewhere.key. Paths are full
    // because the server is a process of its own, not run in `dir` by run().
    QStringList server_options(const QString& cert) const {
        return {"--ssl-ca=" + path("ca.pem"), "--ssl-cert=" + path(cert + ".pem"),
                "--ssl-key=" + path(cert + ".key")};
    }
};

// `url` with its query replaced.
QString with_query(const QString& url, const QString& query) {
    // The old query is dropped whole, not merged. A URL ending in ?ssl_ca=/x.pem with the query
    // tls=off comes back with tls=off alone, so a caller that still wants the CA must repeat it.
    QUrl u(url);
    u.setQuery(query);
    // Keeps reserved characters in the user name or password percent-encoded, so that the text
    // parses back into the same parts.
    return u.toString(QUrl::FullyEncoded);
}

// Opens the data layer on `url`; the error it reports, or nullopt when it connected.
std::optional<DatabaseError> open_error(const QString& url) {
    // The query is inside the try block so that a failure that shows only at first use is reported
    // like one from init_db(). Another type of exception passes through and fails the test.
    try {
        db_manager.init_db(url);
        SessionLocal().exec(QStringLiteral("SELECT 1"));
        return std::nullopt;
    } catch (const DatabaseError& e) {
        return e;
    }
}

// Asks the server how it sees the session. Column 0 is the variable's name and column 1 its value,
// which is empty on a plain connection, so a non-empty result shows that the session is encrypted.
QString cipher_of_session() {
    QSqlQuery q = SessionLocal().exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
    return q.next() ? q.value(1).toString() : QString();
}

} // namespace

// The slots go from parsing alone, through the shared test server, to private servers with chosen
// certificates. They share the process-wide db_manager and the TLS defaults of DbUrl, so a row
// that sets either relies on cleanup() to keep it from the next.
class TstDatabaseTls : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row as well as after each plain test, also when a check
    // has failed. A workstation CA left in the defaults would otherwise decide the next row's
    // outcome. The guard is for rows that opened nothing.
    void cleanup() {
        if (db_manager.is_open()) SessionLocal().close();
        DbUrl::set_tls_defaults({});
    }

    // default_ca and default_plain stand for the workstation's settings; tls and ca are what
    // parsing must yield. The rows fix the precedence: what the URL says wins, the workstation
    // fills in what it leaves out, and with neither TLS is on without a CA of its own.
    void url_options_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("default_ca");
        QTest::addColumn<bool>("default_plain");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("ca");
        QTest::newRow("nothing said") << "mysql://u:p@h/d"
                                      << "" << false << true << "";
        QTest::newRow("ca in url") << "mysql://u:p@h/d?ssl_ca=%2Fetc%2Fca.pem"
                                   << "" << false << true << "/etc/ca.pem";
        // Turning TLS off also drops the workstation's CA; the expected path is empty.
        QTest::newRow("plain asked") << "mysql://u:p@h/d?tls=off"
                                     << "/w/ca.pem" << false << false << "";
        QTest::newRow("workstation ca") << "mysql://u:p@h/d"
                                        << "/w/ca.pem" << false << true << "/w/ca.pem";
        QTest::newRow("url ca beats workstation") << "mysql://u:p@h/d?ssl_ca=/u/ca.pem"
                                                  << "/w/ca.pem" << false << true << "/u/ca.pem";
        QTest::newRow("workstation plain") << "mysql://u:p@h/d"
                                           << "" << true << false << "";
        // Naming a CA is enough to bring TLS back, without tls=on.
        QTest::newRow("url ca beats workstation plain") << "mysql://u:p@h/d?ssl_ca=/u/ca.pem"
                                                        << "" << true << true << "/u/ca.pem";
        // Overrides just the plain setting: the CA still comes from the workstation.
        QTest::newRow("tls on beats workstation plain")
            << "mysql://u:p@h/d?tls=on"
            << "/w/ca.pem" << true << true << "/w/ca.pem";
        QTest::newRow("with time limits") << "mysql://u:p@h/d?read_timeout=3&tls=off"
                                          << "" << false << false << "";
    }

    void url_options() {
        QFETCH(QString, url);
        QFETCH(QString, default_ca);
        QFETCH(bool, default_plain);
        QFETCH(bool, tls);
        QFETCH(QString, ca);
        // Has to come before parse(), whose result is expected to include the defaults already.
        DbUrl::set_tls_defaults({default_ca, default_plain});
        const DbUrl u = DbUrl::parse(url);
        QCOMPARE(u.tls, tls);
        QCOMPARE(u.ssl_ca, ca);
        // Options go to the driver exactly when TLS is on. That includes "nothing said", where
        // ssl_ca is empty and the options still may not be.
        QCOMPARE(u.tls_connect_options().isEmpty(), !tls);
    }

    void bad_url_options_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("tls value") << "mysql://u:p@h/d?tls=maybe";
        // An option given without a value is an error, unlike one left out, which falls back to
        // the defaults.
        QTest::newRow("empty ca") << "mysql://u:p@h/d?ssl_ca=";
        // %3B decodes to a semicolon, which separates the MySQL driver's connect options, so the
        // rest of the path would be read as a second option.
        QTest::newRow("ca that splits the driver options") << "mysql://u:p@h/d?ssl_ca=a%3BSSL_KEY";
    }

    void bad_url_options() {
        QFETCH(QString, url);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DbUrl::parse(url));
    }

    // The shared test server, through the data layer with the CA of its URL.
    void test_server_connection_is_encrypted() {
        VELMORA_REQUIRE_MYSQL();
        const QString url = testsupport::create_mysql_database(QStringLiteral("tls"));
        const auto error = open_error(url);
        QVERIFY2(!error, error ? qPrintable(error->text()) : "");
        // A server whose URL names no CA may run without TLS, so there the test asks for no more
        // than a connection.
        if (QUrlQuery(QUrl(url)).hasQueryItem(QStringLiteral("ssl_ca")))
            QVERIFY(!cipher_of_session().isEmpty());
        // Done here and not left to cleanup(), so that the session is closed before its database
        // is dropped.
        SessionLocal().close();
        testsupport::drop_mysql_database(url);
    }

    // Servers of the test's own with a certificate, as `who` connects: the right CA, another
    // CA, a certificate of the right CA for another host, and plain MySQL to a server that
    // requires TLS.
    void certificate_checks_data() {
        // In query and workstation_ca the words CA and OTHER are placeholders that
        // certificate_checks() turns into file paths. An empty code means that the error's number
        // and text are not checked.
        QTest::addColumn<QString>("server_cert");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("workstation_ca");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("code");
        // The workstation holds the wrong CA here, so connecting shows that the URL's one was
        // used. "another ca" is the reverse: a right workstation CA must not rescue a wrong one in
        // the URL.
        QTest::newRow("right ca") << "server"
                                  << "ssl_ca=CA"
                                  << "OTHER" << true << "";
        QTest::newRow("workstation ca") << "server"
                                        << ""
                                        << "CA" << true << "";
        QTest::newRow("another ca") << "server"
                                    << "ssl_ca=OTHER"
                                    << "CA" << false << "2026";
        QTest::newRow("workstation's other ca") << "server"
                                                << ""
                                                << "OTHER" << false << "2026";
        // The chain is good, as ca.pem signed this certificate too; the name in it is what has to
        // fail.
        QTest::newRow("certificate of another host") << "elsewhere"
                                                     << "ssl_ca=CA"
                                                     << "CA" << false << "2026";
        QTest::newRow("system cas do not know a private ca") << "server"
                                                             << ""
                                                             << "" << false << "2026";
        QTest::newRow("plain refused by the server") << "server"
                                                     << "tls=off"
                                                     << "" << false << "";
    }

    void certificate_checks() {
        QFETCH(QString, server_cert);
        QFETCH(QString, query);
        QFETCH(QString, workstation_ca);
        QFETCH(bool, connects);
        QFETCH(QString, code);
        // Declared before the server: locals are destroyed in reverse order, so the server goes
        // before the directory with its certificates.
        Certificates certs;
        QVERIFY2(certs.error.isEmpty(), qPrintable(certs.error));
        PrivateMariaDb server(certs.server_options(server_cert) +
                              QStringList{QStringLiteral("--require-secure-transport=ON")});
        const QString started = server.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // The match is case sensitive, so in ssl_ca=CA the key stays and the value becomes the
        // path of ca.pem. An empty text stays empty, which means no workstation CA.
        const auto file_of = [&](QString text) {
            text.replace(QLatin1String("OTHER"), certs.path(QStringLiteral("other_ca.pem")));
            text.replace(QLatin1String("CA"), certs.path(QStringLiteral("ca.pem")));
            return text;
        };
        const QString q = file_of(query);
        DbUrl::set_tls_defaults({file_of(workstation_ca), false});
        const auto error = open_error(with_query(server.url(), q));
        if (connects) {
            QVERIFY2(!error, error ? qPrintable(error->text()) : "");
            QVERIFY(!cipher_of_session().isEmpty());
            return;
        }
        QVERIFY(error.has_value());
        // The row that asks for plain MySQL stops here: no certificate was refused, so the text
        // below would not fit.
        if (!code.isEmpty()) {
            QCOMPARE(error->native_code(), code);
            // The staff are told in Turkish that the certificate was refused, not that the
            // server is down, and it is no failure to retry.
            QVERIFY2(user_text(*error).contains(QStringLiteral("sertifikası doğrulanamadı")),
                     qPrintable(user_text(*error)));
            QVERIFY(!error->is_operational());
        }
    }

    // The test account of the shared server may not speak plain MySQL.
    void test_account_refuses_plain() {
        VELMORA_REQUIRE_MYSQL();
        const QString server = testsupport::mysql_server_url();
        if (!QUrlQuery(QUrl(server)).hasQueryItem(QStringLiteral("ssl_ca")))
            QSKIP("the test server was started without TLS");
        const QString url = testsupport::create_mysql_database(QStringLiteral("tlsplain"));
        // Replacing the query also takes out ssl_ca, which by itself would ask for TLS.
        const auto error = open_error(with_query(url, QStringLiteral("tls=off")));
        QVERIFY(error.has_value());
        // MySQL's "access denied": the server was reached and turned the account down, which a
        // server that is merely unreachable would not report.
        QCOMPARE(error->native_code(), QStringLiteral("1045"));
        if (db_manager.is_open()) SessionLocal().close();
        testsupport::drop_mysql_database(url);
    }
};

QTEST_GUILESS_MAIN(TstDatabaseTls)
#include "tst_database_tls.moc"
