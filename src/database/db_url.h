#pragma once

#include <QString>

// A parsed database URL: "sqlite:///FILE" (relative to the working directory,
// "sqlite:////abs/path" for an absolute one) or "mysql://user:pass@host:port/name" with user
// and password form-encoded (blank as "+", other bytes as %XX).
struct DbUrl {
    enum class Kind { Sqlite, Mysql };
    Kind kind = Kind::Sqlite;
    QString sqlite_path;
    QString user;     // decoded
    QString password; // decoded
    QString host = QStringLiteral("localhost");
    int port = 3306;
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
