#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// Drives the vendor stand-in (velmora-vendor) as a child process for tests.
//
// Each instance owns a private temporary directory holding the stand-in's data file, so
// shops and users never leak between tests. Typical use:
//
//     testsupport::VendorProcess vendor;
//     const int shop = vendor.add_shop("Merkez", "127.0.0.1", 3306, "u", "dbpass", "jewelry_db",
//                                      "magaza");
//     vendor.add_user(shop, "magaza.admin", "Ali Veli", "admin", "secret");
//     QVERIFY2(vendor.start({"--seed", "7"}), qPrintable(vendor.last_error()));
//     LiveRateService service(vendor.base_url());
//
// add_shop and add_user may be called before or after start(); the running server reads the
// same file. The process is stopped in the destructor (or by stop()).
class VendorProcess {
public:
    VendorProcess();
    ~VendorProcess();
    VendorProcess(const VendorProcess&) = delete;
    VendorProcess& operator=(const VendorProcess&) = delete;

    // Path of velmora-vendor in the build tree.
    static QString executable();

    // A server on a copy of the data file of `source` (accounts made once, since hashing is
    // slow on purpose), started with serve_args; ends the test program when it cannot start.
    static std::unique_ptr<VendorProcess> started_copy(const VendorProcess& source,
                                                       const QStringList& serve_args = {},
                                                       bool plain_http = false);

    // The stand-in's SQLite file (it does not exist until the first add-shop or serve).
    QString data_file() const;

    // Starts from a copy of another instance's shops and users (made with add_shop and
    // add_user, not served yet), so tests share the slow password hashing of the set-up but
    // never each other's changes. Call before start(); returns false when nothing was copied.
    bool copy_data_from(const VendorProcess& other);

    // Adds a shop through "add-shop"; the database password goes through standard input, as one
    // line (so it cannot hold a line break).
    // An empty prefix lets the stand-in derive one from the name. Returns the new shop id,
    // or -1 on failure (see last_error()).
    int add_shop(const QString& name, const QString& db_host, int db_port, const QString& db_user,
                 const QString& db_password, const QString& db_name,
                 const QString& prefix = QString());

    // Adds an account through "add-user" (role "admin", "manager" or "staff"); the password
    // goes through standard input. The login name is stored exactly as given. Returns true on
    // success (see last_error() otherwise).
    bool add_user(int shop_id, const QString& username, const QString& full_name,
                  const QString& role, const QString& password);

    // Starts "serve --port 0" plus extra_args (for example {"--seed", "1"},
    // {"--status", "500"}, {"--delay-ms", "300"}, {"--rates-file", path}) and waits for its
    // "listening on" line. Returns false when the server did not come up. It serves HTTPS with
    // the test certificate for 127.0.0.1 (TestTls), which this process then trusts, unless
    // set_plain_http(true) was called, or extra_args name a certificate of their own.
    bool start(const QStringList& extra_args = {});

    // The next start() serves plain HTTP, for tests that write and read raw bytes.
    void set_plain_http(bool plain) { plain_http_ = plain; }
    bool plain_http() const { return plain_http_; }

    // Runs the next start() with at most this many open files (soft and hard limit), as a
    // machine with a tight limit would.
    void set_file_limit(int handles) { file_limit_ = handles; }

    // Stops the server (if running); safe to call more than once.
    void stop();

    bool is_running() const;

    // Port the server listens on (0 before start()).
    quint16 port() const { return port_; }

    // "https://127.0.0.1:PORT/api" ("http://" when plain), the base URL to hand to clients.
    QString base_url() const;

    // Everything the server wrote to standard output so far (one line per request), without
    // the lines of fence().
    QString output() const;

    // Sends a request of its own and waits until the server has logged it. The server answers
    // one request after the other and logs each as it answers, so every request a client
    // finished before this call is in output() once it returns true. This is how a test shows
    // that something sent nothing, without waiting for a while.
    bool fence();

    // Everything the server and the last CLI command wrote to standard error.
    QString error_output() const;

    // Description of the last failure of add_shop, add_user or start.
    QString last_error() const { return last_error_; }

private:
    bool run_cli(const QStringList& args, const QString& stdin_text, QString* out);

    QTemporaryDir dir_;
    QProcess* server_ = nullptr;
    quint16 port_ = 0;
    int file_limit_ = 0;
    bool plain_http_ = false;
    QString last_error_;
    QString cli_stderr_;
    int fences_ = 0;
};

} // namespace testsupport
