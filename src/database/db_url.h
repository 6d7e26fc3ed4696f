#pragma once

#include <QString>
#include <QVector>

// One server of a MySQL URL.
struct DbHost {
    QString host;
    int port = 3306;
    bool operator==(const DbHost&) const = default;
};

// A parsed database URL: "sqlite:///FILE" (relative to the working directory,
// "sqlite:////abs/path" for an absolute one) or "mysql://user:pass@host:port/name" with user
// and password form-encoded (blank as "+", other bytes as %XX). The MySQL form may name
// several servers of one cluster, "mysql://user:pass@h1:p1,h2:p2/name"; a server without a
// port takes 3306.
//
// The MySQL form takes time limits in whole seconds as query options, for example
// "mysql://u:p@h/db?connect_timeout=2&read_timeout=4&write_timeout=4&lock_wait_timeout=3";
// a limit left out keeps its default.
//
// MySQL connections are encrypted and the server's certificate is checked (its chain against
// a CA and its name against the host): "ssl_ca=FILE" names the CA's PEM file; without it the
// workstation's CA file (tls_defaults) or else the system's CAs are used. "tls=off" speaks
// plain MySQL; so does a workstation whose tls_defaults say so for URLs that do not choose.
// Other options are ignored, as the connection settings (character set, strict mode) are the
// program's own.
struct DbUrl {
    enum class Kind { Sqlite, Mysql };
    Kind kind = Kind::Sqlite;
    QString sqlite_path;
    QString user;                               // decoded
    QString password;                           // decoded
    QString host = QStringLiteral("localhost"); // the first of hosts
    int port = 3306;                            // the first of hosts
    QVector<DbHost> hosts;                      // in the order given; at least one for MySQL
    QString database;
    int connect_timeout_s = 5;   // MYSQL_OPT_CONNECT_TIMEOUT
    int read_timeout_s = 8;      // MYSQL_OPT_READ_TIMEOUT
    int write_timeout_s = 8;     // MYSQL_OPT_WRITE_TIMEOUT
    int lock_wait_timeout_s = 5; // innodb_lock_wait_timeout of every session
    bool tls = true;             // false only when plain MySQL was asked for
    QString ssl_ca;              // the CA's PEM file; empty: the system's CAs

    // What a MySQL URL that names neither "tls" nor "ssl_ca" gets: the workstation's CA file
    // and whether it speaks plain MySQL. Set once at start-up; empty by default.
    struct TlsDefaults {
        QString ca_file;
        bool plain = false;
    };
    static void set_tls_defaults(const TlsDefaults& defaults);
    // The MySQL driver's connect options for the transport: "SSL_CA=FILE", the system's CA
    // folder, or empty for plain MySQL.
    QString tls_connect_options() const;
    static TlsDefaults tls_defaults();

    // Bounds of a time limit option.
    static constexpr int MIN_TIMEOUT_S = 1;
    static constexpr int MAX_TIMEOUT_S = 3600;

    // Throws DatabaseError with a clear text when the URL cannot be parsed or names a kind of
    // database that cannot be driven.
    static DbUrl parse(const QString& url);

    // The URL as given, with the password part replaced by "***".
    static QString redact(const QString& url);
};

// Decodes HTML-form encoding: "+" is a blank, "%XX" one byte of the UTF-8 text.
QString form_decode(const QString& text);
// The inverse: letters, digits, "_", ".", "-" and "~" stay, a blank becomes "+".
QString form_encode(const QString& text);
