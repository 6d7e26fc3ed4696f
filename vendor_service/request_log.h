#pragma once

#include <QString>

// One line per request on standard output: "METHOD PATH [action=A] status=S [user=U] [(note)]".
struct RequestLogEntry {
    QString method;
    QString path;
    QString action;
    int status = 0;
    QString user;
    QString note;
};

// A value as it may stand in a log line: every character that could end the value, start
// another field or another line (blanks, controls, "=", "%", quotes) is percent-encoded, so
// no request can add a field or a line; long values are cut.
QString log_value(const QString& text, int max_length);

void write_log_line(const RequestLogEntry& entry);
