#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The five tables as created, for both kinds of database, built from the row mappings
// (models/row_tables.cpp). The created tables carry no DEFAULT clauses: defaults are the
// program's (see the row types).
namespace schema {

enum class Dialect { Sqlite, Mysql };

struct TableDefinition {
    QString name;
    QString create_sql;    // CREATE TABLE IF NOT EXISTS ...
    QStringList index_sql; // CREATE INDEX IF NOT EXISTS ... (id and the indexed columns)
    // CREATE INDEX IF NOT EXISTS ... for the queries' own indexes, run on an existing table too.
    QStringList ensured_index_sql;
};

// Referenced tables come before the tables that refer to them.
QVector<TableDefinition> tables(Dialect dialect);

// Names of the five tables in creation order.
QStringList table_names();

} // namespace schema
