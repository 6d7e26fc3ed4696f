#pragma once

#include "database/db_connection.h"

#include <QString>

// The database admin's connection for provisioning shops, given as a URL without password
// ("mysql://root@127.0.0.1:3306/velmora_data", the path naming the shared schema, by default
// velmora_data) and the password read apart from it, so that it never shows on a command
// line. Opens the program's data layer on the shared schema as the admin.
class AdminConnection {
public:
    static constexpr const char* DEFAULT_SHARED_SCHEMA = "velmora_data";

    // What is wrong with the URL for this use, or empty.
    static QString check_url(const QString& url);

    AdminConnection(const QString& url, const QString& password);
    ~AdminConnection();
    AdminConnection(const AdminConnection&) = delete;
    AdminConnection& operator=(const AdminConnection&) = delete;

    QString shared_schema() const { return shared_schema_; }

    // Creates the shared schema when missing, runs the program's table creation in it (the
    // tables, their indexes and the triggers, made by the admin) and returns the admin's
    // session on it. Throws DatabaseError, also when the customer search triggers could not
    // be made: a shop working through views relies on them.
    Session& open_shared_tables();

private:
    QString url_on(const QString& database) const;

    QString url_;
    QString password_;
    QString shared_schema_;
};
