#pragma once

#include "database/db_connection.h"

#include <QString>
#include <QStringList>

// The server-side walls between shops that share one MariaDB (or Galera cluster).
//
// The program's tables live in one shared schema that no shop account can reach. Each shop
// has a schema of its own holding, for every shared table, a view of the same name that shows
// only the shop's rows (WITH CHECK OPTION, so a write of another shop's row is refused too),
// and an account granted only the statements the program runs on each view. The views are
// made by the admin account with SQL SECURITY DEFINER and ALGORITHM=MERGE, so the base
// tables' indexes still serve every query. The triggers stay on the shared tables.
//
// Every call runs on an admin session (CREATE, CREATE VIEW, CREATE USER, GRANT OPTION on the
// schemas involved) and throws DatabaseError.
namespace shop_provisioning {

struct ShopAccount {
    int shop_id = 0;
    QString schema; // the shop's schema of views
    QString user;
    QString host = QStringLiteral("%");
};

// Table of the shared schema that records every provisioned shop, so that a later run can
// bring all of them up to the shared tables of the day. No view shows it.
inline constexpr const char* REGISTRY_TABLE = "isolated_shops";

// Schema, account and host names go into statements as identifiers: letters, digits and "_"
// ("-" and "." too for a host), up to 64 characters.
bool valid_identifier(const QString& name);
bool valid_host(const QString& host);

// The stored form of a MariaDB native password, "*" and 40 hex digits, so that the password
// itself never appears in a statement (nor in the server's logs).
QString native_password_hash(const QString& password);

// Creates (or updates) the shop's account with the password, its schema of views over the
// shared tables of `data_schema`, its grants, and its registry row. Idempotent.
void provision(Session& admin, const QString& data_schema, const ShopAccount& account,
               const QString& password);

// Makes every registered shop's views again from the shared tables as they are now (new
// tables and new columns reach the old shops) and renews their grants. Returns the schemas
// refreshed.
QStringList refresh_all(Session& admin, const QString& data_schema);

// What each shared table's view is filtered by, for the one shop: "shop_id = 7", or for a
// table keyed through the customers "customer_id IN (SELECT id FROM ...)". Empty when the
// table names no shop at all (it then gets no view). That a row's foreign keys name rows of
// its own shop is checked by a second foreign key over (reference, shop_id) on the shared
// table (`fk_<table>_<column>_shop`), which provision() and refresh_all() add.
QString shop_filter(Session& admin, const QString& data_schema, const QString& table, int shop_id);

// The statements the program runs on a table, as a GRANT list ("SELECT, INSERT").
QString privileges_of(const QString& table);

} // namespace shop_provisioning
