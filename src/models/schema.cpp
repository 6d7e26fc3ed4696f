/*
 * Turns each row mapping into the SQL text that creates or updates its table; it builds strings
 * and runs none of them. tables() walks the mappings in creation order and passes each to
 * definition(), which takes its column types from column_type() and returns the statements grouped
 * by purpose. A new table gets its columns from CREATE TABLE, while an existing one skips that
 * statement and depends on the separate ADD COLUMN, CREATE INDEX and DROP INDEX lists.
 */
#include "models/schema.h"

#include "models/row_tables.h"

namespace schema {

namespace {

template <class Row> QString column_type(const rows::Column<Row>& c, Dialect dialect) {
    switch (c.type) {
    // An Id has to come out as plain INTEGER: SQLite numbers new rows by itself only when the
    // primary key has exactly that type.
    case rows::SqlType::Id:
    case rows::SqlType::Integer:
        return QStringLiteral("INTEGER");
    case rows::SqlType::Real:
        // MariaDB's FLOAT is 4 bytes and returns 123456.78 as 123457.
        return dialect == Dialect::Mysql ? QStringLiteral("DOUBLE") : QStringLiteral("FLOAT");
    case rows::SqlType::Text:
        return c.max_length > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.max_length)
                                : QStringLiteral("TEXT");
    case rows::SqlType::DateTime:
        return QStringLiteral("DATETIME");
    }
    return {};
}

template <class Row> TableDefinition definition(const rows::Table<Row>& t, Dialect dialect) {
    const QString table = QString::fromLatin1(t.name);
    QStringList parts;
    QStringList fks;
    QStringList indexed;
    QStringList unique;
    for (const rows::Column<Row>& c : t.columns) {
        const QString name = QString::fromLatin1(c.name);
        QString col = QStringLiteral("%1 %2").arg(name, column_type(c, dialect));
        if (c.not_null) col += QStringLiteral(" NOT NULL");
        if (dialect == Dialect::Mysql && c.type == rows::SqlType::Id)
            col += QStringLiteral(" AUTO_INCREMENT");
        parts << col;
        if (c.references)
            fks << QStringLiteral("FOREIGN KEY(%1) REFERENCES %2 (id)")
                       .arg(name, QString::fromLatin1(c.references));
        if (c.type == rows::SqlType::Id)
            continue; // the primary key indexes it
        // Unique wins over indexed, so a column with both flags gets one ux_ index and no ix_ one.
        if (c.unique)
            unique << name;
        else if (c.indexed)
            indexed << name;
    }
    // SQLite accepts table constraints only after the last column, so the foreign keys are
    // gathered apart and joined in here.
    parts << QStringLiteral("PRIMARY KEY (id)") << fks;
    QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n    %2\n)")
                         .arg(table, parts.join(QStringLiteral(",\n    ")));
    if (dialect == Dialect::Mysql)
        // Turkish text on a latin1-default server; a binary collation without padding so
        // that names and codes compare exactly, as in SQLite ("ABC " is not "ABC").
        create += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=") +
                  QLatin1String(MYSQL_COLLATION);

    QStringList indexes;
    for (const QString& column : indexed)
        indexes
            << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_%2 ON %1 (%2)").arg(table, column);
    for (const QString& column : unique)
        indexes << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_%2 ON %1 (%2)")
                       .arg(table, column);
    QStringList ensured;
    for (const rows::Index& index : t.indexes) {
        const QString columns = QString::fromLatin1(index.columns);
        // InnoDB already indexes every foreign-key column for its key.
        const rows::Column<Row>* single = t.column(QLatin1StringView(index.columns));
        // Only a one-column index can be left out: "shop_id, created_at" is no column's name, so
        // single is null and the index stays.
        if (dialect == Dialect::Mysql && single && single->references) continue;
        ensured << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                       .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                            QString::fromLatin1(index.name), table, columns);
    }
    // These columns are in CREATE TABLE as well; the ALTER is for tables made before them. It
    // leaves out NOT NULL, so rows already there hold NULL. On SQLite, has_grams of stock_journal
    // gives "ADD COLUMN has_grams FLOAT".
    QStringList added;
    QStringList added_sql;
    for (const rows::Column<Row>& c : t.columns) {
        if (!c.added_later) continue;
        const QString name = QString::fromLatin1(c.name);
        added << name;
        // MariaDB's IF NOT EXISTS lets two counters starting together both run it.
        added_sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2%3 %4")
                         .arg(table,
                              dialect == Dialect::Mysql ? QStringLiteral("IF NOT EXISTS ")
                                                        : QString(),
                              name, column_type(c, dialect));
    }
    QStringList dropped = {QStringLiteral("ix_%1_id").arg(table)};
    for (const char* index : t.replaced_indexes)
        dropped << QString::fromLatin1(index);
    // Index names are per table on MySQL but per database on SQLite, hence the ON clause for MySQL
    // alone. Entry n drops the index at dropped[n].
    QStringList dropped_sql;
    for (const QString& index : dropped)
        dropped_sql << (dialect == Dialect::Mysql
                            ? QStringLiteral("DROP INDEX IF EXISTS %1 ON %2").arg(index, table)
                            : QStringLiteral("DROP INDEX IF EXISTS %1").arg(index));
    // Filled by position: six of the eight fields are QStringList, so two swapped lists would
    // still compile.
    return {table, create, indexes, ensured, dropped, dropped_sql, added, added_sql};
}

} // namespace

QVector<TableDefinition> tables(Dialect dialect) {
    QVector<TableDefinition> out;
    rows::for_each_table([&](const auto& t) { out.push_back(definition(t, dialect)); });
    return out;
}

QString convert_collation_sql(const QString& table) {
    return QStringLiteral("ALTER TABLE %1 CONVERT TO CHARACTER SET utf8mb4 COLLATE %2")
        .arg(table, QLatin1String(MYSQL_COLLATION));
}

QStringList table_names() {
    QStringList out;
    rows::for_each_table([&](const auto& t) { out << QString::fromLatin1(t.name); });
    return out;
}

} // namespace schema
