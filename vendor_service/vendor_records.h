#pragma once

#include <QByteArray>
#include <QString>

// Rows of the stand-in's own data file.

struct ShopRecord {
    int id = 0;
    QString name;
    QString prefix; // prepended with a "." to the login names of accounts added over HTTP
    QString db_host;
    int db_port = 3306;
    QString db_user;
    QString db_password;
    QString db_name;
};

struct PasswordRecord {
    QString algorithm;
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

struct UserRecord {
    int id = 0;
    int shop_id = 0;
    QString username;
    QString full_name;
    QString role;
    PasswordRecord password;
};
