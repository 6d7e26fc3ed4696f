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
