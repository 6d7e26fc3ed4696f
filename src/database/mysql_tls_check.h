#pragma once

#include <QString>

// The server certificate check the MySQL driver leaves out. Given a CA the driver checks the
// certificate's chain but not that it was issued for the host it connects to, so any
// certificate of the same CA would do. Before the driver connects, this opens a connection of
// its own, asks the server for TLS the way a MySQL client does (its greeting, then an SSL
// request), and checks the chain and the host name with Qt's TLS. A host that passed is not
// checked again by this process.
struct MysqlTlsCheck {
    enum class Outcome {
        Verified,
        Unreachable, // no answer: the driver's own connect reports it
        Refused,     // no TLS offered, or a certificate that is not the host's
    };
    Outcome outcome = Outcome::Verified;
    QString detail; // what failed, in English, for the error text

    // `ca_file` empty: the system's CAs.
    static MysqlTlsCheck run(const QString& host, int port, const QString& ca_file, int timeout_ms);
};
