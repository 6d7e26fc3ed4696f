/*
 * Runs the velmora-vendor program for tests in two ways that share one data file in the instance's
 * temporary folder: run_cli() for short commands that add shops and users, and start() for a
 * server that stays up. start() sends the server's output to files there and polls for the
 * listening line to learn the port; output(), fence() and error_output() read these files later. A
 * failed command or start-up leaves its reason in last_error_. The server process is deleted and
 * the port cleared only in stop(), which start() and the destructor also call.
 */
#include "vendor_process.h"

#include "test_support.h"
#include "test_tls.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <sys/resource.h>

namespace testsupport {

namespace {
constexpr int CLI_TIMEOUT_MS = WAIT_MS;
constexpr int START_TIMEOUT_MS = WAIT_MS;
// The fence's own requests, left out of output().
constexpr const char* FENCE_PATH = "/api/fence-";

// A file that cannot be opened reads as empty text, so output() before the first start() is simply
// empty.
QString read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}
} // namespace

VendorProcess::VendorProcess() = default;

VendorProcess::~VendorProcess() {
    stop();
}

QString VendorProcess::executable() {
    return build_dir() + QStringLiteral("/vendor_service/velmora-vendor");
}

// The scheme is set before start(), which reads it. The copy goes into the new instance's own
// empty folder, as QFile::copy does not overwrite.
std::unique_ptr<VendorProcess> VendorProcess::started_copy(const VendorProcess& source,
                                                           const QStringList& serve_args,
                                                           bool plain_http) {
    auto v = std::make_unique<VendorProcess>();
    v->set_plain_http(plain_http);
    if (!QFile::copy(source.data_file(), v->data_file()))
        qFatal("cannot copy %s", qPrintable(source.data_file()));
    if (!v->start(serve_args)) qFatal("serve: %s", qPrintable(v->last_error()));
    return v;
}

QString VendorProcess::data_file() const {
    return dir_.filePath(QStringLiteral("vendor.db"));
}

bool VendorProcess::run_cli(const QStringList& args, const QString& stdin_text, QString* out) {
    QProcess p;
    // --data comes before the subcommand, so args.value(0) is the subcommand's name, which the
    // messages below use.
    p.start(executable(), QStringList{QStringLiteral("--data"), data_file()} + args);
    if (!p.waitForStarted(CLI_TIMEOUT_MS)) {
        last_error_ = QStringLiteral("cannot start %1: %2").arg(executable(), p.errorString());
        return false;
    }
    p.write(stdin_text.toUtf8());
    p.write("\n");
    // Closing the channel gives the command an end of input, so one that reads on after the line
    // does not wait for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(CLI_TIMEOUT_MS)) {
        p.kill();
        // Waits for the killed process to be gone before p is destroyed.
        p.waitForFinished();
        last_error_ = QStringLiteral("velmora-vendor %1 did not finish").arg(args.value(0));
        return false;
    }
    // Read before the exit check, so that a failing command's message reaches last_error_ and
    // error_output() too. Each finished command replaces the text of the one before.
    cli_stderr_ = QString::fromUtf8(p.readAllStandardError());
    *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        last_error_ = QStringLiteral("velmora-vendor %1 failed (%2): %3")
                          .arg(args.value(0))
                          .arg(p.exitCode())
                          .arg(cli_stderr_.trimmed());
        return false;
    }
    return true;
}

int VendorProcess::add_shop(const QString& name, const QString& db_host, int db_port,
                            const QString& db_user, const QString& db_password,
                            const QString& db_name, const QString& prefix) {
    QStringList args{QStringLiteral("add-shop"),
                     QStringLiteral("--name"),
                     name,
                     QStringLiteral("--db-host"),
                     db_host,
                     QStringLiteral("--db-port"),
                     QString::number(db_port),
                     QStringLiteral("--db-user"),
                     db_user,
                     QStringLiteral("--db-name"),
                     db_name};
    if (!prefix.isEmpty()) args << QStringLiteral("--prefix") << prefix;
    QString out;
    if (!run_cli(args, db_password, &out)) return -1;
    bool ok = false;
    // The whole trimmed output must be the number: "12" gives 12, while words around it make the
    // conversion fail.
    const int id = out.toInt(&ok);
    if (!ok) {
        last_error_ = QStringLiteral("add-shop printed no id: ") + out;
        return -1;
    }
    return id;
}

bool VendorProcess::add_user(int shop_id, const QString& username, const QString& full_name,
                             const QString& role, const QString& password) {
    const QStringList args{QStringLiteral("add-user"),
                           QStringLiteral("--shop"),
                           QString::number(shop_id),
                           QStringLiteral("--username"),
                           username,
                           QStringLiteral("--full-name"),
                           full_name,
                           QStringLiteral("--role"),
                           role};
    QString out;
    return run_cli(args, password, &out);
}

bool VendorProcess::start(const QStringList& extra_args) {
    // start() on a running instance is therefore a restart on the same data file, and the port may
    // change.
    stop();
    const QString out_path = dir_.filePath(QStringLiteral("serve.out"));
    const QString err_path = dir_.filePath(QStringLiteral("serve.err"));
    // Fresh files for each run, so that an earlier run's listening line or request lines are not
    // taken for this one's.
    QFile::remove(out_path);
    QFile::remove(err_path);

    server_ = new QProcess;
    // Files rather than pipes: a test that never returns to the event loop cannot stall the
    // server on a full pipe.
    server_->setStandardOutputFile(out_path);
    server_->setStandardErrorFile(err_path);
    if (file_limit_ > 0) {
        const rlim_t limit = rlim_t(file_limit_);
        // Runs in the child between fork and exec, so the limit binds the server and not the test
        // program. Keep it to plain system calls, since little else is allowed there; the limit is
        // captured by value.
        server_->setChildProcessModifier([limit] {
            const rlimit files{limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
    }
    QStringList tls;
    // With a --tls-cert in extra_args neither option is added here, and trust_in_process() is not
    // called either.
    if (!plain_http_ && !extra_args.contains(QStringLiteral("--tls-cert"))) {
        const TestTls& certificates = TestTls::instance();
        TestTls::trust_in_process();
        tls << QStringLiteral("--tls-cert") << certificates.server_cert()
            << QStringLiteral("--tls-key") << certificates.server_key();
    }
    // Port 0 lets the system pick a free port, so servers of tests running side by side do not
    // collide.
    server_->start(executable(),
                   QStringList{QStringLiteral("--data"), data_file(), QStringLiteral("serve"),
                               QStringLiteral("--port"), QStringLiteral("0")} +
                       tls + extra_args);
    if (!server_->waitForStarted(START_TIMEOUT_MS)) {
        // Composed before stop(), which deletes server_ and its error text.
        last_error_ =
            QStringLiteral("cannot start %1: %2").arg(executable(), server_->errorString());
        stop();
        return false;
    }

    static const QRegularExpression listening(QStringLiteral("listening on [^\\s:]+:(\\d+)"));
    QDeadlineTimer deadline(START_TIMEOUT_MS);
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch m = listening.match(read_file(out_path));
        if (m.hasMatch()) {
            port_ = m.captured(1).toUShort();
            return true;
        }
        // waitForFinished(20) is also the pause between two looks at the file. The state is asked
        // first because waitForFinished() returns false for a process that has already ended.
        if (server_->state() == QProcess::NotRunning || server_->waitForFinished(20)) {
            last_error_ =
                QStringLiteral("velmora-vendor serve exited: ") + read_file(err_path).trimmed();
            stop();
            return false;
        }
    }
    last_error_ = QStringLiteral("velmora-vendor serve printed no listening line");
    stop();
    return false;
}

void VendorProcess::stop() {
    if (!server_) return;
    if (server_->state() != QProcess::NotRunning) {
        // Asks politely first; a server still there after three seconds is killed.
        server_->terminate();
        if (!server_->waitForFinished(3000)) {
            server_->kill();
            server_->waitForFinished(3000);
        }
    }
    delete server_;
    // The null pointer makes a second stop() return at once and is_running() answer false.
    server_ = nullptr;
    port_ = 0;
}

bool VendorProcess::is_running() const {
    return server_ && server_->state() == QProcess::Running;
}

// The scheme follows the present flag, so call set_plain_http() before start() and not between
// start() and this.
QString VendorProcess::base_url() const {
    return QStringLiteral("%1://127.0.0.1:%2/api")
        .arg(plain_http_ ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(port_);
}

QString VendorProcess::output() const {
    QStringList lines = read_file(dir_.filePath(QStringLiteral("serve.out"))).split('\n');
    lines.removeIf([](const QString& line) { return line.contains(QLatin1String(FENCE_PATH)); });
    return lines.join('\n');
}

bool VendorProcess::copy_data_from(const VendorProcess& other) {
    if (is_running()) return false;
    // QFile::copy refuses an existing target, so the old file must go first; it stays gone if the
    // copy then fails.
    QFile::remove(data_file());
    if (QFile::copy(other.data_file(), data_file())) return true;
    last_error_ = QStringLiteral("cannot copy %1").arg(other.data_file());
    return false;
}

bool VendorProcess::fence() {
    if (!is_running()) return false;
    // Each call has its own number, and stop() does not reset it, so a fence waits for its own
    // line and not for an earlier one's.
    const QByteArray path = FENCE_PATH + QByteArray::number(++fences_);
    QSslSocket socket;
    if (plain_http_) {
        socket.connectToHost(QHostAddress::LocalHost, port_);
        if (!socket.waitForConnected(START_TIMEOUT_MS)) return false;
    } else {
        // The fence carries nothing secret and must also reach a server given a certificate
        // that the clients under test are meant to refuse.
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port_);
        if (!socket.waitForEncrypted(START_TIMEOUT_MS)) return false;
    }
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The answer may come before the log line reaches the file; the line is what counts.
    socket.waitForReadyRead(START_TIMEOUT_MS);
    // The closing space ends the number: "fence-1 " is not found in the line of fence-12.
    const QString line = QStringLiteral("GET ") + QString::fromLatin1(path) + QLatin1Char(' ');
    const QString out_path = dir_.filePath(QStringLiteral("serve.out"));
    // qWaitFor() runs the event loop between looks, so the test's own pending events are handled
    // during the wait.
    return QTest::qWaitFor([&] { return read_file(out_path).contains(line); }, START_TIMEOUT_MS);
}

QString VendorProcess::error_output() const {
    return read_file(dir_.filePath(QStringLiteral("serve.err"))) + cli_stderr_;
}

} // namespace testsupport
