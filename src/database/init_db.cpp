#include "database/init_db.h"

#include "database/audit_trail.h"
#include "database/customer_search_keys.h"
#include "database/item_copies.h"
#include "database/schema_views.h"
#include "database/stock_day_totals.h"
#include "database/stock_journal.h"
#include "models/console.h"
#include "models/row_tables.h"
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

bool column_exists(Session& s, const QString& table, const QString& column) {
    QSqlQuery q =
        s.is_mysql()
            ? s.exec(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                    "AND COLUMN_NAME = ?"),
                     {table, column})
            : s.exec(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE name = ?"),
                     {table, column});
    return q.next();
}

// Existing MySQL tables whose text columns (or default) compare with padding or by another
// collation. Tables made before the collation changed are converted once, since a padded
// comparison finds "ABC" for a scanned "ABC ".
QStringList tables_to_convert(Session& s) {
    QStringList out;
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                       "DATABASE() AND TABLE_COLLATION <> ? UNION SELECT TABLE_NAME FROM "
                       "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                       "COLLATION_NAME IS NOT NULL AND COLLATION_NAME <> ?"),
        {QLatin1String(MYSQL_COLLATION), QLatin1String(MYSQL_COLLATION)});
    const QStringList ours = table_names();
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (ours.contains(table)) out << table;
    }
    return out;
}

// Whether an index of an earlier version can go from a MySQL table: the table has it, and
// no foreign key needs it. InnoDB needs, for a foreign key's column and for the column it
// refers to, an index starting with that column; it refuses to drop the last such index.
bool mysql_index_droppable(Session& s, const QString& table, const QString& index) {
    QSqlQuery q = s.exec(
        QStringLiteral(
            "SELECT 1 FROM information_schema.STATISTICS ix WHERE ix.TABLE_SCHEMA = DATABASE() "
            "AND ix.TABLE_NAME = ? AND ix.INDEX_NAME = ? AND ix.SEQ_IN_INDEX = 1 AND ("
            "NOT EXISTS (SELECT 1 FROM information_schema.KEY_COLUMN_USAGE fk "
            "WHERE fk.TABLE_SCHEMA = DATABASE() AND fk.REFERENCED_TABLE_NAME IS NOT NULL AND "
            "((fk.TABLE_NAME = ix.TABLE_NAME AND fk.COLUMN_NAME = ix.COLUMN_NAME) OR "
            "(fk.REFERENCED_TABLE_SCHEMA = DATABASE() AND "
            "fk.REFERENCED_TABLE_NAME = ix.TABLE_NAME AND "
            "fk.REFERENCED_COLUMN_NAME = ix.COLUMN_NAME))) "
            "OR EXISTS (SELECT 1 FROM information_schema.STATISTICS other "
            "WHERE other.TABLE_SCHEMA = DATABASE() AND other.TABLE_NAME = ix.TABLE_NAME AND "
            "other.INDEX_NAME <> ix.INDEX_NAME AND other.SEQ_IN_INDEX = 1 AND "
            "other.COLUMN_NAME = ix.COLUMN_NAME))"),
        {table, index});
    return q.next();
}

} // namespace

void init_db() {
    console_print(QStringLiteral("Initializing Database..."));
    if (!db_manager.is_open()) db_manager.init_db();
    Session& s = db_manager.get_session();
    const Dialect dialect = s.is_mysql() ? Dialect::Mysql : Dialect::Sqlite;
    const QSet<QString> views = schema_views::views(s);
    const QString day_totals = QString::fromLatin1(rows::table_of<StockDayTotal>().name);
    const bool new_day_totals = !views.contains(day_totals) && !table_exists(s, day_totals);
    for (const TableDefinition& t : tables(dialect)) {
        if (views.contains(t.name)) {
            // The admin's table behind the view is made and upgraded by the provisioning; a
            // column it lacks still shows here, since the statements that need it will fail.
            for (const QString& column : t.added_columns)
                if (!column_exists(s, t.name, column))
                    console_print(QStringLiteral("View %1 lacks column %2: the shop's views "
                                                 "need refreshing by the database admin.")
                                      .arg(t.name, column));
            continue;
        }
        // An existing table keeps its columns and indexes; only the queries' own indexes,
        // which change no column, and the columns added since are added to it, and the
        // indexes that others now cover go.
        if (!table_exists(s, t.name)) {
            s.exec(t.create_sql);
            for (const QString& index : t.index_sql)
                s.exec(index);
        } else {
            // A table of an older version gets the nullable columns added since; its rows
            // read NULL there.
            bool added = false;
            for (qsizetype i = 0; i < t.added_columns.size(); ++i)
                if (!column_exists(s, t.name, t.added_columns[i])) {
                    s.exec(t.added_column_sql[i]);
                    added = added || t.name == QLatin1String("sale_items");
                }
            // Older items get their sale's copies before the index over them is made.
            if (added) item_copies::back_fill(s);
        }
        for (const QString& index : t.ensured_index_sql)
            s.exec(index);
        // Only now: on MariaDB the replaced index may be the one its foreign key relies on.
        for (qsizetype i = 0; i < t.dropped_indexes.size(); ++i)
            if (dialect == Dialect::Sqlite ||
                mysql_index_droppable(s, t.name, t.dropped_indexes[i]))
                s.exec(t.dropped_index_sql[i]);
    }
    if (dialect == Dialect::Mysql) {
        // Otherwise an existing table keeps its columns and indexes exactly as they are.
        for (const QString& table : tables_to_convert(s)) {
            if (views.contains(table)) continue; // a view's columns are its table's
            console_print(QStringLiteral("Converting %1 to %2...")
                              .arg(table, QLatin1String(MYSQL_COLLATION)));
            s.exec(convert_collation_sql(table));
        }
    }
    audit_trail::create_guards(s);
    customer_search_keys::create_and_refresh(s);
    // The journal starts from the stock of the products it has not seen yet.
    stock_journal::add_opening_rows(s);
    // The day totals start from the journal and the sales before it that a database holds.
    if (new_day_totals) {
        Transaction t(s);
        stock_day_totals::add_whole_journal(s);
        t.commit();
    }
    stock_day_totals::add_sales_before_journal(s);
    console_print(QStringLiteral("Database Initialized."));
}

} // namespace schema
