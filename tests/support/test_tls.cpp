/*
 * Makes a small set of TLS certificates with the openssl command line and lets the process trust
 * them. The first call of instance() constructs the one TestTls, whose constructor runs make() and
 * ends the program if a step fails, so whoever holds the reference can count on the files being
 * there. make() puts ca.pem and ca.key into the temporary folder first, because the later signing
 * steps read them from it. trust_in_process() builds on instance() and changes state of the whole
 * process: an environment variable and Qt's default TLS configuration.
 */
#include "test_tls.h"

#include "run_command.h"

#include <QFile>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace testsupport {

namespace {
// Each use makes a fresh key pair; -nodes leaves the key file unencrypted, so openssl does not
// stop to ask for a passphrase.
const QStringList EC_KEY{QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                         QStringLiteral("-nodes")};

// A run counts only when the process finished with exit code 0. On success *error keeps its old
// value.
bool openssl(const QStringList& arguments, QString* error) {
    const CommandResult r = run_command(QStringLiteral("openssl"), arguments);
    if (r.finished && r.exit_code == 0) return true;
    *error = QStringLiteral("openssl %1: %2").arg(arguments.value(0), r.output.trimmed());
    return false;
}
} // namespace

TestTls::TestTls() {
    QString error;
    if (!dir_.isValid() || !make(&error)) qFatal("test certificates: %s", qPrintable(error));
}

const TestTls& TestTls::instance() {
    // A local static is constructed once even when several threads arrive together.
    static const TestTls tls;
    return tls;
}

QString TestTls::path(const char* name) const {
    return dir_.filePath(QString::fromLatin1(name));
}

bool TestTls::make(QString* error) {
    const auto authority = [&](const char* name, const QString& subject) {
        const QString base = path(name);
        return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + EC_KEY +
                           QStringList{QStringLiteral("-keyout"), base + QStringLiteral(".key"),
                                       QStringLiteral("-out"), base + QStringLiteral(".pem"),
                                       QStringLiteral("-days"), QStringLiteral("30"),
                                       QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
                                       QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                       QStringLiteral("-addext"),
                                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       error);
    };
    // Two steps: a request with a new key, then the signature by ca.pem and ca.key. The host names
    // enter through the extension file at signing, so both certificates can share one CN.
    const auto server = [&](const char* name, const QString& names, int serial) {
        const QString base = path(name);
        QFile ext(base + QStringLiteral(".ext"));
        if (!ext.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write ") + ext.fileName();
            return false;
        }
        ext.write("subjectAltName=" + names.toLatin1() +
                  "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closed before openssl runs, so that the buffered text is on disk when x509 reads it.
        ext.close();
        return openssl(QStringList{QStringLiteral("req")} + EC_KEY +
                           QStringList{QStringLiteral("-keyout"), base + QStringLiteral(".key"),
                                       QStringLiteral("-out"), base + QStringLiteral(".csr"),
                                       QStringLiteral("-subj"), QStringLiteral("/CN=velmora-test")},
                       error) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        base + QStringLiteral(".csr"), QStringLiteral("-CA"), path("ca.pem"),
                        QStringLiteral("-CAkey"), path("ca.key"), QStringLiteral("-set_serial"),
                        QString::number(serial), QStringLiteral("-days"), QStringLiteral("30"),
                        QStringLiteral("-extfile"), ext.fileName(), QStringLiteral("-out"),
                        base + QStringLiteral(".pem")},
                       error);
    };
    // Under scripts/test the run's own authority, which also signed the database servers'
    // certificates: the program is given one CA for both, as a shop's workstation is.
    const QString run_dir = qEnvironmentVariable("VELMORA_TEST_TLS_DIR");
    // The key is copied along with the certificate because server() signs with it.
    const auto copy_run_authority = [&] {
        for (const char* name : {"ca.pem", "ca.key"})
            if (!QFile::copy(run_dir + QLatin1Char('/') + QLatin1String(name), path(name))) {
                *error = QStringLiteral("cannot copy %1 from %2").arg(QLatin1String(name), run_dir);
                return false;
            }
        return true;
    };
    const bool from_run = !run_dir.isEmpty() && QFile::exists(run_dir + QStringLiteral("/ca.key"));
    // The first failing step ends the chain and its message stays in *error. The authorities come
    // before the server certificates, which need ca.key. foreign-ca has the same subject as a
    // home-made ca but its own key, so only the signature tells the two apart.
    return (from_run ? copy_run_authority()
                     : authority("ca", QStringLiteral("/CN=Velmora Test CA"))) &&
           authority("foreign-ca", QStringLiteral("/CN=Velmora Test CA")) &&
           server("server", QStringLiteral("IP:127.0.0.1,DNS:localhost"), 1) &&
           server("other", QStringLiteral("DNS:other.invalid"), 2);
}

void TestTls::trust_in_process() {
    static QMutex mutex;
    static bool done = false;
    const QMutexLocker lock(&mutex);
    const TestTls& tls = instance();
    qputenv("VELMORA_CA_FILE", QFile::encodeName(tls.ca_file()));
    // The variable is set on every call, but the authority is added once, or each call would
    // lengthen the default CA list.
    if (done) return;
    done = true;
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificates(QSslCertificate::fromPath(tls.ca_file(), QSsl::Pem));
    // Sockets take the default configuration when they are created, so call this before making
    // them.
    QSslConfiguration::setDefaultConfiguration(c);
}

} // namespace testsupport
