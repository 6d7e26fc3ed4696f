#include "database/init_db.h"

#include "database/customer_search_keys.h"
#include "models/console.h"
#include "models/schema.h"

namespace schema {

namespace {

bool table_exists(Session& s, const QString& table) {
    QSqlQuery q = s.is_mysql()
                      ? s.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                              "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                               {table})
                      : s.exec(QStringLiteral("SELECT name FROM sqlite_master "
                                              "WHERE type = 'table' AND name = ?"),
                               {table});
    return q.next();
}

} // namespace

void init_db() {
    console_print(QStringLiteral("Initializing Database..."));
    if (!db_manager.is_open()) db_manager.init_db();
    Session& s = db_manager.get_session();
    const Dialect dialect = s.is_mysql() ? Dialect::Mysql : Dialect::Sqlite;
    for (const TableDefinition& t : tables(dialect)) {
        // An existing table keeps its columns and indexes; only the queries' own indexes,
        // which change no column, are added to it.
        if (!table_exists(s, t.name)) {
            s.exec(t.create_sql);
            for (const QString& index : t.index_sql)
                s.exec(index);
        }
        for (const QString& index : t.ensured_index_sql)
            s.exec(index);
    }
    customer_search_keys::create_and_refresh(s);
    console_print(QStringLiteral("Database Initialized."));
}

} // namespace schema
