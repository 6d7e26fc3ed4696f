#include "models/schema.h"

namespace schema {

namespace {

struct Column {
    const char* name;
    const char* type; // "INTEGER", "VARCHAR(n)", "TEXT", "REAL", "DATETIME"
    bool not_null;
};

struct Table {
    const char* name;
    QVector<Column> columns;
    QStringList indexed;                      // besides id
    QVector<std::pair<QString, QString>> fks; // column -> referenced table
};

const QVector<Table>& definitions() {
    static const QVector<Table> defs = {
        {"products",
         {{"id", "INTEGER", true},
          {"shop_id", "INTEGER", true},
          {"barcode", "VARCHAR(50)", true},
          {"name", "VARCHAR(200)", true},
          {"category", "VARCHAR(50)", false},
          {"weight_gr", "REAL", false},
          {"base_purity", "REAL", false},
          {"labor_milyem", "REAL", false},
          {"total_effective_purity", "REAL", false},
          {"image_path", "VARCHAR(255)", false},
          {"stock_quantity", "INTEGER", false},
          {"created_at", "DATETIME", false}},
         {QStringLiteral("shop_id"), QStringLiteral("barcode"), QStringLiteral("category")},
         {}},
        {"sales",
         {{"id", "INTEGER", true},
          {"shop_id", "INTEGER", true},
          {"transaction_type", "VARCHAR(20)", false},
          {"date", "DATETIME", false},
          {"total_amount_tl", "REAL", false}},
         {QStringLiteral("shop_id")},
         {}},
        {"sale_items",
         {{"id", "INTEGER", true},
          {"shop_id", "INTEGER", true},
          {"sale_id", "INTEGER", false},
          {"product_id", "INTEGER", false},
          {"snapshot_price_per_unit", "REAL", false},
          {"profit_per_unit", "REAL", false},
          {"quantity", "INTEGER", false}},
         {QStringLiteral("shop_id")},
         {{QStringLiteral("sale_id"), QStringLiteral("sales")},
          {QStringLiteral("product_id"), QStringLiteral("products")}}},
        {"customers",
         {{"id", "INTEGER", true},
          {"shop_id", "INTEGER", true},
          {"full_name", "VARCHAR(100)", true},
          {"phone", "VARCHAR(20)", false},
          {"current_balance", "REAL", false},
          {"notes", "TEXT", false},
          {"created_at", "DATETIME", false}},
         {QStringLiteral("shop_id")},
         {}},
        {"customer_transactions",
         {{"id", "INTEGER", true},
          {"shop_id", "INTEGER", true},
          {"customer_id", "INTEGER", false},
          {"transaction_type", "VARCHAR(20)", true},
          {"amount", "REAL", true},
          {"currency", "VARCHAR(20)", false},
          {"description", "VARCHAR(255)", false},
          {"date", "DATETIME", false}},
         {QStringLiteral("shop_id")},
         {{QStringLiteral("customer_id"), QStringLiteral("customers")}}},
    };
    return defs;
}

QString column_type(const Column& c, Dialect dialect) {
    const QString type = QString::fromLatin1(c.type);
    if (type == QLatin1String("REAL"))
        // MariaDB's FLOAT is 4 bytes and returns 123456.78 as 123457.
        return dialect == Dialect::Mysql ? QStringLiteral("DOUBLE") : QStringLiteral("FLOAT");
    return type;
}

} // namespace

QVector<TableDefinition> tables(Dialect dialect) {
    QVector<TableDefinition> out;
    for (const Table& t : definitions()) {
        const QString table = QString::fromLatin1(t.name);
        QStringList parts;
        for (const Column& c : t.columns) {
            QString col =
                QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name), column_type(c, dialect));
            if (c.not_null) col += QStringLiteral(" NOT NULL");
            if (dialect == Dialect::Mysql && qstrcmp(c.name, "id") == 0)
                col += QStringLiteral(" AUTO_INCREMENT");
            parts << col;
        }
        parts << QStringLiteral("PRIMARY KEY (id)");
        for (const auto& [column, referenced] : t.fks)
            parts << QStringLiteral("FOREIGN KEY(%1) REFERENCES %2 (id)").arg(column, referenced);
        QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n    %2\n)")
                             .arg(table, parts.join(QStringLiteral(",\n    ")));
        if (dialect == Dialect::Mysql)
            // Turkish text on a latin1-default server; binary collation so that names and codes
            // compare exactly, as in SQLite.
            create += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin");

        QStringList indexes;
        QStringList indexed = {QStringLiteral("id")};
        indexed += t.indexed;
        for (const QString& column : indexed)
            indexes << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_%2 ON %1 (%2)")
                           .arg(table, column);
        out.push_back({table, create, indexes});
    }
    return out;
}

QStringList table_names() {
    QStringList out;
    for (const Table& t : definitions())
        out << QString::fromLatin1(t.name);
    return out;
}

} // namespace schema
