#pragma once

// What the fault tests share: the executable's MariaDB database with empty tables, whose
// data layer talks through a fresh FaultProxy while the oracle connection of DbFixture reads
// the server directly, and the tally of how each faulted write ended.

#include "fault_proxy.h"
#include "tst_database_fixture.h"

#include <QUrl>
#include <memory>

// The database URL through the relay (as the plain account the relay can read), with the
// URL options given (the data layer's time limits, for example "read_timeout=1").
inline QString through_proxy(const QString& url, const FaultProxy& proxy,
                             const QString& options = {}) {
    return testsupport::relay_url(url, proxy.port(), options);
}

// Time limits that let a case about a stalled server end in seconds.
inline const QString SHORT_TIMEOUTS =
    QStringLiteral("connect_timeout=1&read_timeout=1&write_timeout=1&lock_wait_timeout=1");

// Empty tables, and db_manager opened through a relay to them with the URL options given.
class FaultFixture {
public:
    explicit FaultFixture(const QString& options = {})
        : db(QStringLiteral("mariadb"), DbFixture::Setup::SharedTables) {
        if (!db.error.isEmpty()) return;
        proxy = std::make_unique<FaultProxy>(quint16(QUrl(db.url).port()));
        try {
            db_manager.init_db(through_proxy(db.url, *proxy, options));
        } catch (const DatabaseError& e) {
            db.error = e.text();
        }
    }
    ~FaultFixture() {
        // The session's connection goes before the relay that carries it.
        if (db_manager.is_open()) db_manager.get_session().close();
    }

    int count(const QString& table) const {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    DbFixture db;
    std::unique_ptr<FaultProxy> proxy;
};

// Declares `fx`, with the URL options given if any; skips without a server (fails under CI).
#define OPEN_FAULTS(fx, ...)                                                                       \
    VELMORA_REQUIRE_MYSQL();                                                                       \
    FaultFixture fx{__VA_ARGS__};                                                                  \
    QVERIFY2(fx.db.error.isEmpty(), qPrintable(fx.db.error))

// How faulted writes ended, over a whole test executable. The last three must stay 0.
struct FaultTally {
    int attempts = 0;
    int stored_once = 0;
    int not_stored = 0;
    int unknown_shown = 0; // error said the outcome was unknown (resolved by the next press)
    int error_though_stored = 0;
    int stored_twice = 0;
    int partial = 0;

    QString table(const QString& title) const {
        return QStringLiteral("%1: attempts %2, stored once %3, not stored %4, outcome unknown "
                              "shown %5, error shown though stored %6, stored twice %7, "
                              "partial %8")
            .arg(title)
            .arg(attempts)
            .arg(stored_once)
            .arg(not_stored)
            .arg(unknown_shown)
            .arg(error_though_stored)
            .arg(stored_twice)
            .arg(partial);
    }
};
