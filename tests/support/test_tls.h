#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Certificates for the stand-in's HTTPS, made with openssl once per test program into a
// temporary folder: a private authority (the run's own from VELMORA_TEST_TLS_DIR when
// scripts/test gives one, so that the database servers' certificates are trusted as well), a server
// certificate it signed for 127.0.0.1 (IP) and localhost, one it signed for another host only, and
// an unrelated authority.
class TestTls {
public:
    // Made on first use; ends the test program when openssl fails.
    static const TestTls& instance();

    QString ca_file() const { return path("ca.pem"); }
    QString server_cert() const { return path("server.pem"); }
    QString server_key() const { return path("server.key"); }
    QString other_host_cert() const { return path("other.pem"); }
    QString other_host_key() const { return path("other.key"); }
    QString foreign_ca_file() const { return path("foreign-ca.pem"); }

    // Lets every socket and network access manager of this process trust ca_file() too (the
    // tests' own raw requests), and hands ca_file() to the program's clients
    // (VELMORA_CA_FILE), as the demo does.
    static void trust_in_process();

private:
    TestTls();
    QString path(const char* name) const;
    bool make(QString* error);

    QTemporaryDir dir_;
};

} // namespace testsupport
