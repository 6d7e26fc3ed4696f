/*
 * Turns the program's arguments into one command, runs it and returns the exit status. Words
 * before the command name set the data file; words after it fill one option table, checked against
 * that command's own list, and the command's method reads its values from there. Each command
 * checks its values first and asks for a password only once they hold. Results go to standard
 * output, while prompts and errors go to standard error, so a script can capture a new shop id or
 * the listening address alone. The serve command differs from the others in that it stays in the
 * event loop after setting up.
 */
#include "vendor_cli.h"

#include "admin_connection.h"
#include "login_names.h"
#include "password_hasher.h"
#include "serve_options.h"
#include "shop_provisioning.h"
#include "vendor_server.h"
#include "vendor_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Written to standard output for --help and to standard error after a wrong command line. The
// names accepted are listed again in run() and the ranges stand in serve(), so a new option has to
// be added in each of these places.
const char* const USAGE =
    "usage:\n"
    "  velmora-vendor --data FILE add-shop --name NAME --db-host H[:P][,H2[:P2]...]\n"
    "                 --db-port P --db-user U\n"
    "                 --db-name N [--prefix P]        (database password on standard input)\n"
    "                 [--db-admin-url mysql://ADMIN@H:P/SHARED [--db-account-host H]]\n"
    "                     (then: the admin's password, then the shop account's password or\n"
    "                      an empty line for a generated one, on standard input)\n"
    "  velmora-vendor --data FILE refresh-shops --db-admin-url mysql://ADMIN@H:P/SHARED\n"
    "                 (the admin's password on standard input)\n"
    "  velmora-vendor --data FILE add-user --shop ID --username NAME --full-name TEXT\n"
    "                 --role admin|manager|staff      (password on standard input)\n"
    "  velmora-vendor --data FILE serve [--listen 127.0.0.1] [--port 7000] [--seed N]\n"
    "                 [--rates-file F] [--delay-ms N] [--status N] [--max-connections N]\n"
    "                 [--idle-timeout-ms N] [--request-timeout-ms N] [--lockout-ms N]\n"
    "                 [--max-failures N] [--max-address-failures N]\n"
    "                 [--max-waiting-checks N] [--tls-cert FILE --tls-key FILE]\n";

// The flush matters when the stream is a pipe: a program waiting for the "listening on" line gets
// it before the event loop starts, not when a buffer fills up.
void print_line(FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

// One line of standard input, without echo when a person types it.
QString read_secret(const char* prompt) {
    // With a pipe or a file as input there is no prompt and the terminal is left alone, so
    // passwords can be fed in one per line.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // The changes are made on a copy, so the terminal gets its exact former settings back
        // afterwards. Only the echo is turned off; line editing still works.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // At the end of the input the line stays empty, so callers see an empty password and decide
    // themselves what it means: add_user() refuses it, add_isolated_shop() generates one.
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the cursor is still on the prompt's line.
        std::fputs("\n", stderr);
    }
    // A line from a file with Windows line ends, "abc\r", gives "abc". Blanks are kept, since they
    // may belong to the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

// File handles left for connections: the soft limit is raised to the hard one, and some are
// kept back for the data file, the log and the listening socket, so the connection cap is hit
// before accept() runs out of handles.
int usable_handles() {
    constexpr rlim_t RESERVED = 32;
    rlimit limit{};
    // When the limit cannot be read, a small fixed number is used.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 64;
    // A process may raise its soft limit up to the hard one without privileges. The limit is read
    // again afterwards, so if raising it failed the result rests on what is really in force.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // rlim_t is unsigned, so taking 32 from a smaller limit would wrap to a huge number. Up to 64,
    // half is used instead: 40 gives 20, and the result is at least 1.
    if (limit.rlim_cur <= RESERVED * 2) return int(std::max<rlim_t>(limit.rlim_cur / 2, 1));
    // A limit of 1024 gives 992. An unlimited process reports a huge value, and the cap of 1000000
    // keeps the conversion to int in range.
    return int(std::min<rlim_t>(limit.rlim_cur - RESERVED, 1000000));
}

// A shop account's password nobody types: 24 characters of letters and digits.
QString generated_password() {
    // I, O, l, 0 and 1 are left out because they are easily mistaken for each other. That leaves
    // 57 characters; sizeof counts the closing NUL too, hence the - 1 below.
    static const char ALPHABET[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    // system() draws from the operating system's generator, not from a seeded one whose output
    // could be repeated. bounded() excludes its upper end, so the index runs from 0 to 56.
    for (int i = 0; i < 24; ++i)
        out +=
            QLatin1Char(ALPHABET[QRandomGenerator::system()->bounded(int(sizeof(ALPHABET) - 1))]);
    return out;
}

// Sends what is written to standard output to standard error while alive.
class StdoutToStderr {
public:
    StdoutToStderr() {
        // Text still buffered was meant for the real standard output, so it has to leave before
        // the descriptor is switched.
        std::fflush(stdout);
        // The switch is made on the descriptor and not on the FILE, so it also catches output from
        // libraries that write by other means. The duplicate keeps the real output open meanwhile.
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StdoutToStderr() {
        // Whatever was buffered during the object's life must go to standard error, so it is
        // flushed before the old descriptor returns.
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

private:
    int saved_ = -1;
};

// The server's certificate chain (PEM, the server's own first) and its unencrypted private key
// (PEM, RSA or EC), as openssl writes them.
std::optional<QSslConfiguration> tls_configuration(const QString& cert_file,
                                                   const QString& key_file, QString* error) {
    // The certificates come back in file order, which is why the server's own must stand first. A
    // missing file gives an empty list, caught by the same test as a file without certificates.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(cert_file, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        *error = QStringLiteral("cannot read a PEM certificate from %1").arg(cert_file);
        return std::nullopt;
    }
    QFile f(key_file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(key_file);
        return std::nullopt;
    }
    const QByteArray pem = f.readAll();
    QSslKey key;
    // QSslKey has to be told the algorithm and gives a null key when the PEM holds another kind,
    // so RSA is tried first and then EC on the same bytes.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) break;
    }
    if (key.isNull()) {
        *error = QStringLiteral("cannot read an RSA or EC private key from %1").arg(key_file);
        return std::nullopt;
    }
    // Starting from the default configuration keeps Qt's own settings for everything not set
    // below.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(chain);
    c.setPrivateKey(key);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    // A client that offers nothing newer than TLS 1.1 fails in the handshake.
    c.setProtocol(QSsl::TlsV1_2OrLater);
    return c;
}

// Parses a whole decimal number within low to high, both included. Text that is empty, has other
// characters after the number or overflows 64 bits is refused through ok. The range given by a
// caller is what makes its later cast to int or quint16 lossless, and *out keeps its old value on
// failure.
bool to_int(const QString& text, qint64 low, qint64 high, qint64* out) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high) return false;
    *out = v;
    return true;
}

// One database host or the servers of a cluster, "h1:p1, h2, h3:p3", stored without the
// blanks. An entry's own port must be a port; what would break the program's URL is refused.
bool normal_host_list(const QString& text, QString* out) {
    QStringList hosts;
    // split() keeps empty parts, so "h1,,h2", a trailing comma and an empty text are all refused
    // by the test on the trimmed entry.
    for (QString entry : text.split(QLatin1Char(','))) {
        entry = entry.trimmed();
        if (entry.isEmpty()) return false;
        // Blanks around an entry are already gone here, so a blank found now lies inside it.
        for (const QChar c : QStringLiteral("/@?#\\ \t\r\n"))
            if (entry.contains(c)) return false;
        // Colons alone do not show a port, because IPv6 addresses contain them. "h1:3307" has
        // exactly one and "[::1]:3307" has "]:", so both carry a port; "::1" and "[::1]" do not.
        const bool own_port = entry.startsWith(QLatin1Char('['))
                                  ? entry.contains(QStringLiteral("]:"))
                                  : entry.count(QLatin1Char(':')) == 1;
        // Only checked, not kept, since the port stays in the entry's text. "h1:" and "h1:70000"
        // are refused here.
        qint64 port = 0;
        if (own_port &&
            !to_int(entry.mid(entry.lastIndexOf(QLatin1Char(':')) + 1), 1, 65535, &port))
            return false;
        // In the end " h1:3307, h2" becomes "h1:3307,h2".
        hosts << entry;
    }
    *out = hosts.join(QLatin1Char(','));
    return true;
}
} // namespace

int VendorCli::run(const QStringList& arguments) {
    // The first argument is the program's own name.
    QStringList words = arguments.mid(1);
    // Stops at the first word without "--", which is the command. Options after it belong to the
    // command and go through parse_options().
    while (!words.isEmpty() && words.first().startsWith(QLatin1String("--"))) {
        const QString word = words.takeFirst();
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (word.startsWith(QLatin1String("--data="))) {
            // 7 is the length of "--data=".
            data_file_ = word.mid(7);
        } else if (word == QLatin1String("--data") && !words.isEmpty()) {
            data_file_ = words.takeFirst();
        } else {
            return usage_error(QStringLiteral("unknown option ") + word);
        }
    }
    // This also catches "--data=" with nothing after it.
    if (data_file_.isEmpty()) return usage_error(QStringLiteral("--data FILE is required"));
    if (words.isEmpty()) return usage_error(QStringLiteral("no command given"));
    const QString command = words.takeFirst();
    if (command == QLatin1String("add-shop")) {
        // parse_options() has already printed what is wrong when it returns false, so only the
        // status is left to return. The same holds for the other commands.
        if (!parse_options(words,
                           {QStringLiteral("name"), QStringLiteral("db-host"),
                            QStringLiteral("db-port"), QStringLiteral("db-user"),
                            QStringLiteral("db-name"), QStringLiteral("prefix"),
                            QStringLiteral("db-admin-url"), QStringLiteral("db-account-host")}))
            return 2;
        return add_shop();
    }
    if (command == QLatin1String("refresh-shops")) {
        if (!parse_options(words, {QStringLiteral("db-admin-url")})) return 2;
        return refresh_shops();
    }
    if (command == QLatin1String("add-user")) {
        if (!parse_options(words, {QStringLiteral("shop"), QStringLiteral("username"),
                                   QStringLiteral("full-name"), QStringLiteral("role")}))
            return 2;
        return add_user();
    }
    if (command == QLatin1String("serve")) {
        if (!parse_options(words,
                           {QStringLiteral("listen"), QStringLiteral("port"),
                            QStringLiteral("seed"), QStringLiteral("rates-file"),
                            QStringLiteral("delay-ms"), QStringLiteral("status"),
                            QStringLiteral("max-connections"), QStringLiteral("idle-timeout-ms"),
                            QStringLiteral("request-timeout-ms"), QStringLiteral("lockout-ms"),
                            QStringLiteral("max-failures"), QStringLiteral("max-address-failures"),
                            QStringLiteral("max-waiting-checks"), QStringLiteral("tls-cert"),
                            QStringLiteral("tls-key")}))
            return 2;
        return serve();
    }
    return usage_error(QStringLiteral("unknown command ") + command);
}

// Fills options_ and stops at the first error, which it reports itself. Values are not judged
// here; that is left to require() and the command methods.
bool VendorCli::parse_options(const QStringList& words, const QStringList& allowed) {
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!word.startsWith(QLatin1String("--"))) {
            usage_error(QStringLiteral("unexpected argument ") + word);
            return false;
        }
        QString key = word.mid(2);
        QString value;
        // The split is at the first "=", so a value may contain more of them: "--name=a=b" gives
        // "a=b".
        const qsizetype eq = key.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = key.mid(eq + 1);
            key.truncate(eq);
        } else if (i + 1 < words.size()) {
            // The next word is taken as the value whatever it looks like, even if it starts with
            // "--", and the index moves past it.
            value = words[++i];
        } else {
            usage_error(QStringLiteral("--%1 needs a value").arg(key));
            return false;
        }
        if (!allowed.contains(key)) {
            usage_error(QStringLiteral("unknown option --") + key);
            return false;
        }
        // A repeated option is refused and does not replace the first value. The table is not
        // cleared between runs, so one VendorCli object serves one run().
        if (options_.contains(key)) {
            usage_error(QStringLiteral("--%1 given twice").arg(key));
            return false;
        }
        options_.insert(key, value);
    }
    return true;
}

// A missing option reads as an empty string, so one test covers options that are absent, empty or
// blank. The first such key in the caller's order is reported.
bool VendorCli::require(const QStringList& keys) {
    for (const QString& key : keys) {
        if (option(key).trimmed().isEmpty()) {
            usage_error(QStringLiteral("--%1 is required").arg(key));
            return false;
        }
    }
    return true;
}

// Returns the status so that callers can report and leave in one statement. It is for words that
// are wrong in themselves; work that is refused or fails goes through failure().
int VendorCli::usage_error(const QString& message) {
    print_line(stderr, QStringLiteral("velmora-vendor: ") + message);
    std::fputs(USAGE, stderr);
    return 2;
}

// The usage text is left out, since the command line was in order.
int VendorCli::failure(const QString& message) {
    print_line(stderr, QStringLiteral("velmora-vendor: ") + message);
    return 1;
}

int VendorCli::add_shop() {
    if (!require({QStringLiteral("name"), QStringLiteral("db-host"), QStringLiteral("db-port"),
                  QStringLiteral("db-user"), QStringLiteral("db-name")}))
        return 2;
    ShopRecord shop;
    shop.name = option(QStringLiteral("name")).trimmed();
    if (!normal_host_list(option(QStringLiteral("db-host")), &shop.db_host))
        return usage_error(QStringLiteral("--db-host must be a host or a comma-separated list "
                                          "of host[:port]"));
    shop.db_user = option(QStringLiteral("db-user"));
    shop.db_name = option(QStringLiteral("db-name")).trimmed();
    qint64 port = 0;
    if (!to_int(option(QStringLiteral("db-port")), 1, 65535, &port))
        return usage_error(QStringLiteral("--db-port must be a port number (1-65535)"));
    shop.db_port = int(port);
    // Asking whether the option is present keeps an empty --prefix apart from a missing one: the
    // first is refused below, the second is replaced by a slug of the name.
    const bool prefix_given = options_.contains(QStringLiteral("prefix"));
    shop.prefix = prefix_given ? option(QStringLiteral("prefix"))
                               : login_names::shop_prefix_from_name(shop.name);
    // The slug is checked like a typed prefix, because a name may hold no character that can be
    // used in one.
    if (!login_names::is_valid_shop_prefix(shop.prefix)) {
        return usage_error(prefix_given
                               ? QStringLiteral("--prefix must be 1-32 of a-z, 0-9, '-' and '_', "
                                                "starting with a letter or digit")
                               : QStringLiteral("the name gives no usable prefix; use --prefix"));
    }

    VendorStore store(data_file_);
    if (!store.open()) return failure(store.last_error());
    // Checked before any password is asked for, and before anything is stored.
    if (store.shop_by_prefix(shop.prefix))
        return failure(QStringLiteral("prefix \"%1\" is taken by another shop; use --prefix")
                           .arg(shop.prefix));
    // Everything above applies to both kinds of shop. They part here because the isolated kind
    // reads two passwords and also works on the database server.
    if (options_.contains(QStringLiteral("db-admin-url"))) return add_isolated_shop(store, shop);
    shop.db_password = read_secret("Database password: ");
    // A negative id means that the row was not stored.
    const int id = store.add_shop(shop);
    if (id < 0) return failure(store.last_error());
    print_line(stdout, QString::number(id));
    return 0;
}

// The shop comes by value because its password is filled in here.
int VendorCli::add_isolated_shop(VendorStore& store, ShopRecord shop) {
    const QString admin_url = option(QStringLiteral("db-admin-url"));
    // check_url() returns what is wrong with the URL, or an empty text when it is accepted.
    const QString wrong = AdminConnection::check_url(admin_url);
    if (!wrong.isEmpty()) return usage_error(QStringLiteral("--db-admin-url: ") + wrong);
    shop_provisioning::ShopAccount account;
    account.schema = shop.db_name;
    account.user = shop.db_user;
    if (options_.contains(QStringLiteral("db-account-host")))
        account.host = option(QStringLiteral("db-account-host"));
    if (!shop_provisioning::valid_identifier(account.schema) ||
        !shop_provisioning::valid_identifier(account.user))
        return usage_error(QStringLiteral("--db-name and --db-user must be 1-64 of letters, "
                                          "digits and \"_\""));
    if (!shop_provisioning::valid_host(account.host))
        return usage_error(QStringLiteral("--db-account-host must be a host name, address or "
                                          "pattern"));
    // The order of these two reads is part of the command's interface: with piped input the first
    // line is the admin's password and the second the shop's.
    const QString admin_password = read_secret("Database admin password: ");
    QString password = read_secret("Shop database password (empty: generated): ");
    if (password.isEmpty()) password = generated_password();
    shop.db_password = password;

    AdminConnection admin(admin_url, admin_password);
    // The row is stored before the database work because the account needs the shop's id. The
    // catch block below takes the row out again.
    const int id = store.add_shop(shop);
    if (id < 0) return failure(store.last_error());
    account.shop_id = id;
    try {
        // The data layer's lines are diagnostics; standard output carries only the id.
        const StdoutToStderr diagnostics;
        Session& s = admin.open_shared_tables();
        shop_provisioning::provision(s, admin.shared_schema(), account, password);
        const QStringList refreshed = shop_provisioning::refresh_all(s, admin.shared_schema());
        // The last four values go into one arg() call, which replaces them in a single pass.
        // Chained calls would search inserted text again, and an account host may itself contain
        // "%".
        print_line(stderr, QStringLiteral("velmora-vendor: shop %1 works in %2 as %3@%4; views "
                                          "refreshed in %5")
                               .arg(id)
                               .arg(account.schema, account.user, account.host,
                                    refreshed.join(QStringLiteral(", "))));
    } catch (const DatabaseError& e) {
        // Without this the prefix would stay taken and a second try with the same command would be
        // refused.
        store.delete_shop(id);
        return failure(QStringLiteral("shop not added: ") + e.text());
    }
    // The redirection ended with the try block, so the id reaches the real standard output, and
    // only after the database work succeeded.
    print_line(stdout, QString::number(id));
    return 0;
}

// Works through the admin connection alone and never opens the data file, though run() still asks
// for --data.
int VendorCli::refresh_shops() {
    if (!require({QStringLiteral("db-admin-url")})) return 2;
    const QString admin_url = option(QStringLiteral("db-admin-url"));
    const QString wrong = AdminConnection::check_url(admin_url);
    if (!wrong.isEmpty()) return usage_error(QStringLiteral("--db-admin-url: ") + wrong);
    AdminConnection admin(admin_url, read_secret("Database admin password: "));
    try {
        // Lasts until the end of the try block. This command writes no result of its own to
        // standard output; success shows in the exit status.
        const StdoutToStderr diagnostics;
        Session& s = admin.open_shared_tables();
        const QStringList refreshed = shop_provisioning::refresh_all(s, admin.shared_schema());
        print_line(stderr, QStringLiteral("velmora-vendor: views refreshed in %1")
                               .arg(refreshed.join(QStringLiteral(", "))));
    } catch (const DatabaseError& e) {
        return failure(QStringLiteral("views not refreshed: ") + e.text());
    }
    return 0;
}

int VendorCli::add_user() {
    if (!require({QStringLiteral("shop"), QStringLiteral("username"), QStringLiteral("full-name"),
                  QStringLiteral("role")}))
        return 2;
    UserRecord user;
    qint64 shop_id = 0;
    // The upper bound is the largest int, so the cast below cannot change the number.
    if (!to_int(option(QStringLiteral("shop")), 1, std::numeric_limits<int>::max(), &shop_id))
        return usage_error(QStringLiteral("--shop must be a shop id"));
    user.shop_id = int(shop_id);
    user.username = option(QStringLiteral("username")).trimmed();
    user.full_name = option(QStringLiteral("full-name")).trimmed();
    user.role = option(QStringLiteral("role"));
    // The comparison is exact: "Admin" is refused.
    static const QStringList ROLES{QStringLiteral("admin"), QStringLiteral("manager"),
                                   QStringLiteral("staff")};
    if (!ROLES.contains(user.role))
        return usage_error(QStringLiteral("--role must be admin, manager or staff"));
    if (!login_names::is_valid(user.username))
        return usage_error(QStringLiteral("--username must be 1-%1 characters without blanks "
                                          "or quotes")
                               .arg(login_names::MAX_LENGTH));

    VendorStore store(data_file_);
    if (!store.open()) return failure(store.last_error());
    if (!store.shop(user.shop_id)) return failure(QStringLiteral("no shop %1").arg(shop_id));
    // The lookup takes no shop, so a login name has to be unique across all shops.
    if (store.user_by_login(user.username))
        return failure(QStringLiteral("login name %1 is taken").arg(user.username));
    const QString password = read_secret("Password: ");
    // Trimming is for this test alone. The password is hashed as typed, with its outer blanks.
    if (password.trimmed().isEmpty()) return failure(QStringLiteral("the password is empty"));
    user.password = PasswordHasher::hash(password);
    if (store.add_user(user) < 0) return failure(store.last_error());
    print_line(stdout, user.username);
    return 0;
}

// Starts from the defaults in ServeOptions and replaces just the values given. The server is
// started once every option has been accepted.
int VendorCli::serve() {
    ServeOptions o;
    if (options_.contains(QStringLiteral("listen")) &&
        !o.listen.setAddress(option(QStringLiteral("listen"))))
        return usage_error(QStringLiteral("--listen must be an IP address"));
    // Shared by the checks below; to_int() sets it before each use.
    qint64 v = 0;
    if (options_.contains(QStringLiteral("port"))) {
        // Port 0 is allowed and lets the system choose a free one.
        if (!to_int(option(QStringLiteral("port")), 0, 65535, &v))
            return usage_error(QStringLiteral("--port must be 0-65535"));
        o.port = quint16(v);
    }
    if (options_.contains(QStringLiteral("seed"))) {
        // The upper bound is the largest value a quint32 holds.
        if (!to_int(option(QStringLiteral("seed")), 0, 0xFFFFFFFFLL, &v))
            return usage_error(QStringLiteral("--seed must be 0-4294967295"));
        o.seed = quint32(v);
    }
    if (options_.contains(QStringLiteral("delay-ms"))) {
        if (!to_int(option(QStringLiteral("delay-ms")), 0, 600000, &v))
            return usage_error(QStringLiteral("--delay-ms must be 0-600000"));
        o.delay_ms = int(v);
    }
    if (options_.contains(QStringLiteral("status"))) {
        if (!to_int(option(QStringLiteral("status")), 100, 599, &v))
            return usage_error(QStringLiteral("--status must be an HTTP status (100-599)"));
        o.status = int(v);
    }
    // One row for each numeric limit: its option name, its range and where the value goes. The
    // setters hold a reference to o, so the table must not outlive it.
    struct Limit {
        const char* key;
        qint64 low;
        qint64 high;
        std::function<void(qint64)> set;
    };
    const Limit limits[] = {
        {"max-connections", 1, 100000, [&o](qint64 n) { o.connections.max_connections = int(n); }},
        {"idle-timeout-ms", 1, 3600000, [&o](qint64 n) { o.connections.idle_timeout_ms = int(n); }},
        {"request-timeout-ms", 1, 3600000,
         [&o](qint64 n) { o.connections.request_timeout_ms = int(n); }},
        {"lockout-ms", 1, 86400000, [&o](qint64 n) { o.backoff.window_ms = n; }},
        {"max-failures", 1, 1000000, [&o](qint64 n) { o.backoff.account_limit = int(n); }},
        {"max-address-failures", 1, 1000000, [&o](qint64 n) { o.backoff.address_limit = int(n); }},
        {"max-waiting-checks", 0, 1000000, [&o](qint64 n) { o.max_waiting_checks = int(n); }},
    };
    // An option that was not given leaves the default in place. A new row also needs its name in
    // the list in run(), or parse_options() refuses it first.
    for (const Limit& limit : limits) {
        const QString key = QString::fromLatin1(limit.key);
        if (!options_.contains(key)) continue;
        if (!to_int(option(key), limit.low, limit.high, &v))
            return usage_error(
                QStringLiteral("--%1 must be %2-%3").arg(key).arg(limit.low).arg(limit.high));
        limit.set(v);
    }
    // Applied to the default as well as to a given value. With 1024 file handles, a request for
    // 5000 connections becomes 992.
    o.connections.max_connections = std::min(o.connections.max_connections, usable_handles());
    const bool has_cert = options_.contains(QStringLiteral("tls-cert"));
    // The two differ when exactly one of them was given.
    if (has_cert != options_.contains(QStringLiteral("tls-key")))
        return usage_error(QStringLiteral("--tls-cert and --tls-key go together"));
    if (has_cert) {
        QString error;
        const std::optional<QSslConfiguration> tls = tls_configuration(
            option(QStringLiteral("tls-cert")), option(QStringLiteral("tls-key")), &error);
        if (!tls) return failure(error);
        o.connections.tls = *tls;
        o.connections.use_tls = true;
    }
    // Left empty, the server generates the rates itself. A named file is tested now so that a
    // wrong path stops the start and does not first show up in a request.
    o.rates_file = option(QStringLiteral("rates-file"));
    if (!o.rates_file.isEmpty() && !QFileInfo(o.rates_file).isReadable())
        return failure(QStringLiteral("cannot read %1").arg(o.rates_file));

    // The server works on this store, so the store is declared first and is destroyed last.
    VendorStore store(data_file_);
    if (!store.open()) return failure(store.last_error());
    VendorServer server(store, o);
    const quint16 port = server.listen();
    // listen() returns the port really in use, which matters with --port 0, and 0 when it failed.
    if (port == 0)
        return failure(
            QStringLiteral("cannot listen on %1:%2").arg(o.listen.toString()).arg(o.port));
    // Printed once the socket is listening, so whoever waits for this line can connect at once.
    print_line(stdout, QStringLiteral("listening on %1:%2%3")
                           .arg(o.listen.toString())
                           .arg(port)
                           .arg(o.connections.use_tls ? QStringLiteral(" (https)") : QString()));
    return QCoreApplication::exec();
}
