#pragma once

#include "vendor_records.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Command line of velmora-vendor:
//
//   --data FILE add-shop --name NAME --db-host H --db-port P --db-user U --db-name N
//                        [--prefix P]
//       reads the database password from standard input, prints the new shop id. The prefix
//       (put before a "." in the login names of accounts added by the shop's admin) defaults
//       to a slug of the name: "Mağaza Merkez" -> "magaza-merkez". --db-host may list the
//       servers of a cluster, "h1:p1,h2,h3:p3"; the program takes --db-port for a server
//       without a port of its own.
//       With --db-admin-url (an admin account's URL without password, its path naming the
//       shared schema, velmora_data by default) the shop is isolated by the server: the
//       admin's password and then the shop account's password (an empty line: a generated
//       one) are read from standard input; the shared tables are made or brought up to date,
//       the account --db-user@--db-account-host (default "%") is made with the password, the
//       schema --db-name gets the shop's views, and every shop made so gets its views
//       refreshed. Diagnostics go to standard error.
//   --data FILE refresh-shops --db-admin-url URL
//       the admin's password on standard input; brings the shared tables and every isolated
//       shop's views and grants up to date.
//   --data FILE add-user --shop ID --username NAME --full-name TEXT --role admin|manager|staff
//       reads the password from standard input, prints the login name (stored as given).
//   --data FILE serve [--listen 127.0.0.1] [--port 7000] [--seed N] [--rates-file F]
//                     [--delay-ms N] [--status N] [--max-connections N]
//                     [--idle-timeout-ms N] [--request-timeout-ms N]
//                     [--lockout-ms N] [--max-failures N] [--max-address-failures N]
//       serves until killed; --port 0 picks a free port. Prints "listening on ADDRESS:PORT".
//
// Exit status: 0 done, 1 refused or failed, 2 wrong command line.
class VendorStore;

class VendorCli {
public:
    int run(const QStringList& arguments);

private:
    int add_shop();
    int add_isolated_shop(VendorStore& store, ShopRecord shop);
    int refresh_shops();
    int add_user();
    int serve();

    // Takes the "--key value" / "--key=value" pairs after the command; false on anything else.
    bool parse_options(const QStringList& words, const QStringList& allowed);
    QString option(const QString& key) const { return options_.value(key); }
    bool require(const QStringList& keys);
    int usage_error(const QString& message);
    static int failure(const QString& message);

    QString data_file_;
    QHash<QString, QString> options_;
};
