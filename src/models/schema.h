#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The tables as created, for both kinds of database, built from the row mappings
// (models/row_tables.cpp). The created tables carry no DEFAULT clauses: defaults are the
// program's (see the row types).
namespace schema {

enum class Dialect { Sqlite, Mysql };

struct TableDefinition {
    QString name;
    QString create_sql;    // CREATE TABLE IF NOT EXISTS ...
    QStringList index_sql; // CREATE INDEX IF NOT EXISTS ... (the indexed columns)
    // CREATE INDEX IF NOT EXISTS ... for the queries' own indexes, run on an existing table too.
    QStringList ensured_index_sql;
    // Indexes of earlier versions that others now cover, each with its DROP INDEX IF EXISTS,
    // run after the ones above. On MySQL an index is dropped only while the table has it and
    // no foreign key needs it (see init_db).
    QStringList dropped_indexes;
    QStringList dropped_index_sql;
    // Columns that an existing table may lack, each with its ALTER TABLE ... ADD COLUMN.
    QStringList added_columns;
    QStringList added_column_sql;
};

// Referenced tables come before the tables that refer to them.
QVector<TableDefinition> tables(Dialect dialect);

// Names of the tables in creation order: the five of the shop, `operation_keys`, then the
// price snapshot tables, then `audit_log`.
QStringList table_names();

// The collation of every MySQL text column: binary and without padding.
inline constexpr const char* MYSQL_COLLATION = "utf8mb4_nopad_bin";

// Brings an existing MySQL table's text columns (and its default) to MYSQL_COLLATION.
QString convert_collation_sql(const QString& table);

} // namespace schema
