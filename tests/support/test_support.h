#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {

// The outer limit of every wait on a condition. It is reached only when the condition never
// comes, so it is generous enough for a machine loaded far beyond its cores.
constexpr int WAIT_MS = 120000;

// URL of the private test MariaDB server handed over by scripts/test
// (VELMORA_TEST_MYSQL_URL, "mysql://user:pass@127.0.0.1:port/"), or empty.
QString mysql_server_url();

// The test server speaks TLS; the URL carries its CA ("?ssl_ca=FILE"). A relay that reads
// the statements (the fault proxy) needs plain MySQL, which the server allows only to a
// second account: VELMORA_TEST_MYSQL_PLAIN_URL ("mysql://user:pass@127.0.0.1:port/?tls=off").
// relay_url() is `db_url` (same database) through a relay on `port`, as that plain account
// (the URL's own account when no plain one is given), with the options given added.
QString relay_url(const QString& db_url, quint16 port, const QString& options = {});

// The MySQL driver's transport options for a test URL ("tls=off", "ssl_ca=FILE", or the
// system's CAs), for raw connections made without the data layer.
QString tls_connect_options(const QString& url);

// True under CI (CI=true): a missing MariaDB is then a failure, never a skip.
bool mysql_required();

// Creates a fresh, empty utf8mb4 database on the test server and returns its full URL. On
// failure it returns an empty URL with the driver's text in *error, or aborts the program
// when no error is asked for.
QString create_mysql_database(const QString& prefix = QStringLiteral("vt"),
                              QString* error = nullptr);
// The same on another server, named by a URL of the same form.
QString create_mysql_database_on(const QString& server_url, const QString& prefix,
                                 QString* error = nullptr);
void drop_mysql_database(const QString& url);
// `url` with URL options ("name=value&...") added to those it has.
QString with_url_options(const QString& url, const QString& options);
// The database a MySQL URL names (its path, without the options after "?").
QString database_name_of(const QString& url);

// A raw QSqlDatabase connection (own connection name) for checking rows with plain SQL,
// independent of the data layer. The caller removes it with QSqlDatabase::removeDatabase.
QString open_raw_connection(const QString& url, const QString& connection_name);

// Captures what the process writes to standard output (file descriptor 1) while alive.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    QString text(); // what was written so far (flushes stdout first)

private:
    int saved_fd_ = -1;
    QTemporaryFile* file_ = nullptr;
};

// What the program printed to the capture, without the test framework's own lines (QWARN,
// QDEBUG, QINFO, PASS, FAIL), which name the test.
QString program_output(StdoutCapture& capture);

// True once the TCP connection with this local port has been closed by its peer, or is gone
// altogether (from /proc/net/tcp and tcp6): the FIN of a server that dropped us has arrived.
bool tcp_peer_closed(quint16 local_port);

// The kernel's id of the calling thread, and whether that thread is asleep right now
// (blocked, for example in a busy wait on a lock). Linux only, from /proc.
qint64 current_thread_id();
bool thread_sleeping(qint64 thread_id);

// Directory of the build tree (VELMORA_BUILD_DIR set by ctest), for finding executables.
QString build_dir();

} // namespace testsupport

// Gives the backend names for data-driven tests: one row "sqlite", one row "mariadb".
#define VELMORA_BACKEND_ROWS()                                                                     \
    do {                                                                                           \
        QTest::addColumn<QString>("backend");                                                      \
        QTest::newRow("sqlite") << QStringLiteral("sqlite");                                       \
        QTest::newRow("mariadb") << QStringLiteral("mariadb");                                     \
    } while (0)

// QVERIFY, QVERIFY2 and QCOMPARE for helpers that return bool: the failure is recorded as
// the test macros record it, and the helper returns false, so that its caller stops too
// (`QVERIFY(helper(...))`).
#define VERIFY_OR_FALSE(statement)                                                                 \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))     \
            return false;                                                                          \
    } while (false)
#define VERIFY2_OR_FALSE(statement, description)                                                   \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, description, __FILE__,       \
                            __LINE__))                                                             \
            return false;                                                                          \
    } while (false)
#define COMPARE_OR_FALSE(actual, expected)                                                         \
    do {                                                                                           \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            return false;                                                                          \
    } while (false)

// In a test of the "mariadb" row: skip without a server, but fail under CI.
#define VELMORA_REQUIRE_MYSQL()                                                                    \
    do {                                                                                           \
        if (testsupport::mysql_server_url().isEmpty()) {                                           \
            if (testsupport::mysql_required())                                                     \
                QFAIL("VELMORA_TEST_MYSQL_URL is not set but CI=true requires MariaDB");           \
            QSKIP("no MariaDB test server (VELMORA_TEST_MYSQL_URL unset)");                        \
        }                                                                                          \
    } while (0)
