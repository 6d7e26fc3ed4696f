#pragma once

#include <QJsonObject>
#include <QString>

// What an endpoint answers, plus what the request line in the log may show about it.
struct ApiReply {
    int status = 200;
    QJsonObject body;
    // Login name of a known account the request named; never anything typed that matched no
    // account, since that may be a password typed into the wrong field.
    QString user;
};
