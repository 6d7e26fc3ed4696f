#pragma once

// A fresh MariaDB database whose data layer talks through a FaultProxy, for the tests of a
// checkout whose outcome is unknown; the fixture's own raw connection reads the server
// directly.

#include "fault_proxy.h"
#include "tst_database_fixture.h"

#include <QUrl>
#include <memory>

struct Relayed {
    Relayed() : db(QStringLiteral("mariadb")) {
        if (!db.error.isEmpty()) return;
        proxy = std::make_unique<FaultProxy>(quint16(QUrl(db.url).port()));
        try {
            db_manager.init_db(testsupport::relay_url(db.url, proxy->port()));
        } catch (const DatabaseError& e) {
            db.error = e.text();
        }
    }
    ~Relayed() {
        // The session's connection goes before the relay that carries it.
        if (db_manager.is_open()) db_manager.get_session().close();
    }
    DbFixture db;
    std::unique_ptr<FaultProxy> proxy;
};
