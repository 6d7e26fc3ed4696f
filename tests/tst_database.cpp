// The data layer on SQLite and MariaDB: table creation, defaults and the shop scope. Rows are
// checked with plain SQL on a second connection.
#include "database/customer_queries.h"
#include "database/queries.h"
#include "models/schema.h"
#include "tst_database_fixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Column as created: name, type in the data model's words, NOT NULL.
struct ExpectedColumn {
    // Has to match the catalog's column name exactly, and its place in the list matters too,
    // because table_definitions compares by position.
    QString name;
    QString type; // integer, text(n), long text, real, date-time
    // Also true for id: SQLite reports a primary key column as nullable unless NOT NULL is written
    // out, so the check covers that clause as well.
    bool not_null;
};

// Types are written once in neutral words, and sqlite_type or mysql_type turns them into what each
// backend's catalog reports. Within a table the order is the order of creation. A column added to
// the data model needs its row here at the same position.
QMap<QString, QList<ExpectedColumn>> expected_tables() {
    return {
        {"products",
         {{"id", "integer", true},
          {"shop_id", "integer", true},
          {"barcode", "text(50)", true},
          {"name", "text(200)", true},
          {"category", "text(50)", false},
          {"weight_gr", "real", false},
          {"base_purity", "real", false},
          {"labor_milyem", "real", false},
          {"total_effective_purity", "real", false},
          {"image_path", "text(255)", false},
          {"stock_quantity", "integer", false},
          {"created_at", "date-time", false},
          {"cost_price", "real", false}}},
        {"sales",
         {{"id", "integer", true},
          {"shop_id", "integer", true},
          {"transaction_type", "text(20)", false},
          {"date", "date-time", false},
          {"total_amount_tl", "real", false}}},
        {"sale_items",
         {{"id", "integer", true},
          {"shop_id", "integer", true},
          {"sale_id", "integer", false},
          {"product_id", "integer", false},
          {"snapshot_price_per_unit", "real", false},
          {"profit_per_unit", "real", false},
          {"quantity", "integer", false},
          {"transaction_type", "text(20)", false},
          {"date", "date-time", false}}},
        {"customers",
         {{"id", "integer", true},
          {"shop_id", "integer", true},
          {"full_name", "text(100)", true},
          {"phone", "text(20)", false},
          {"current_balance", "real", false},
          {"notes", "long text", false},
          {"created_at", "date-time", false}}},
        {"customer_transactions",
         {{"id", "integer", true},
          {"shop_id", "integer", true},
          {"customer_id", "integer", false},
          {"transaction_type", "text(20)", true},
          {"amount", "real", true},
          {"currency", "text(20)", false},
          {"description", "text(255)", false},
          {"date", "date-time", false}}},
    };
}

// Fixed words are matched first and only sized text reaches the last line: "text(50)" becomes
// "TEXT(50)" and then "VARCHAR(50)". Without its own case "long text" would come out as "LONG
// TEXT", since it has no bracket to replace.
QString sqlite_type(const QString& t) {
    if (t == QLatin1String("integer")) return QStringLiteral("INTEGER");
    if (t == QLatin1String("real")) return QStringLiteral("FLOAT");
    if (t == QLatin1String("date-time")) return QStringLiteral("DATETIME");
    if (t == QLatin1String("long text")) return QStringLiteral("TEXT");
    return t.toUpper().replace(QLatin1String("TEXT("), QLatin1String("VARCHAR("));
}

// The result is compared literally with COLUMN_TYPE, so the display width in int(11) counts. Sized
// text is converted on a copy, because replace() changes the string it is called on: "text(200)"
// gives "varchar(200)".
QString mysql_type(const QString& t) {
    if (t == QLatin1String("integer")) return QStringLiteral("int(11)");
    if (t == QLatin1String("real")) return QStringLiteral("double");
    if (t == QLatin1String("date-time")) return QStringLiteral("datetime");
    if (t == QLatin1String("long text")) return QStringLiteral("text");
    return QString(t).replace(QLatin1String("text("), QLatin1String("varchar("));
}

// Everything that describes the created tables, for comparing before and after.
QStringList schema_snapshot(const DbFixture& fx) {
    QStringList out;
    if (fx.mysql) {
        // The second column of SHOW CREATE TABLE is the statement itself. Its AUTO_INCREMENT
        // counter is cut out because it follows the rows inserted, not the structure, and would
        // make equal schemas differ.
        for (const QString& t : schema::table_names())
            for (const QVariantList& r : fx.rows(QStringLiteral("SHOW CREATE TABLE %1").arg(t)))
                out << r.value(1).toString().remove(QRegularExpression(" AUTO_INCREMENT=\\d+"));
        // Sorted by table, index and column, so two snapshots can be compared line by line
        // whatever order the server returns the rows in.
        for (const QVariantList& r :
             fx.rows(QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                    "ORDER BY 1, 2, 3")))
            out << r.value(0).toString() + '.' + r.value(1).toString() + '.' +
                       r.value(2).toString();
    } else {
        // sqlite_master lists tables and indexes alike, each with the SQL that made it. Indexes
        // that SQLite makes on its own have no SQL and add only their type and name.
        for (const QVariantList& r : fx.rows(
                 QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")))
            out << r.value(0).toString() + ' ' + r.value(1).toString() + ' ' +
                       r.value(2).toString();
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data first fills
// the table of rows the test is repeated for. Tests with backend rows open their own database
// through OPEN_BACKEND and write through the queries functions, then check mostly with plain SQL
// through the fixture, so that a mistake shared by writing and reading does not hide itself.
class TstDatabase : public QObject {
    Q_OBJECT

private slots:
    void table_definitions_data() { VELMORA_BACKEND_ROWS(); }
    void table_definitions();
    void indexes_and_foreign_keys_data() { VELMORA_BACKEND_ROWS(); }
    void indexes_and_foreign_keys();
    void table_creation_twice_changes_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void table_creation_twice_changes_nothing();
    void existing_table_is_not_altered_data() { VELMORA_BACKEND_ROWS(); }
    void existing_table_is_not_altered();
    // Has no data slot and so runs once: it needs a server that does not answer, not a backend.
    void unreachable_database_fails_at_first_statement();
    void program_side_defaults_data() { VELMORA_BACKEND_ROWS(); }
    void program_side_defaults();
    void shop_stamp_on_insert_data();
    void shop_stamp_on_insert();
    void shop_filter_on_read_data() { VELMORA_BACKEND_ROWS(); }
    void shop_filter_on_read();
    void foreign_key_refuses_deleting_sold_product_data() { VELMORA_BACKEND_ROWS(); }
    void foreign_key_refuses_deleting_sold_product();
};

// Both backends' catalogs are brought to the same five columns (name, type, not null, default,
// character set), so one loop can compare either of them with expected_tables.
void TstDatabase::table_definitions() {
    OPEN_BACKEND(fx);
    const auto tables = expected_tables();
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const QString& table = it.key();
        QList<QVariantList> cols;
        if (fx.mysql) {
            // IS_NULLABLE = 'NO' yields 1 or 0, which reads as a bool just like SQLite's notnull.
            // The ordering by position is needed because the loop pairs columns by index.
            cols =
                fx.rows(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE = 'NO', "
                                       "COLUMN_DEFAULT, CHARACTER_SET_NAME FROM "
                                       "information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                       "DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
                        {table});
            // value(0) on an empty result gives an empty row, so a table that was not created
            // fails the engine comparison instead of reading out of range.
            const QVariantList t = fx.rows(QStringLiteral("SELECT ENGINE, TABLE_COLLATION FROM "
                                                          "information_schema.TABLES WHERE "
                                                          "TABLE_SCHEMA = DATABASE() AND "
                                                          "TABLE_NAME = ?"),
                                           {table})
                                       .value(0);
            // The engine matters beyond storage: InnoDB enforces foreign keys, which
            // foreign_key_refuses_deleting_sold_product depends on.
            QCOMPARE(t.value(0).toString(), QStringLiteral("InnoDB"));
            QVERIFY2(t.value(1).toString().startsWith(QLatin1String("utf8mb4")),
                     qPrintable(t.value(1).toString()));
        } else {
            // The trailing NULL stands in for the character set, which SQLite does not report per
            // column. "notnull" is quoted because it is also an SQLite keyword.
            cols = fx.rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, NULL "
                                          "FROM pragma_table_info(?) ORDER BY cid"),
                           {table});
        }
        // Checked before the loop because a failing QCOMPARE leaves the function; past this point
        // index i is valid in both lists.
        QCOMPARE(cols.size(), it.value().size());
        for (int i = 0; i < cols.size(); ++i) {
            const ExpectedColumn& e = it.value()[i];
            QCOMPARE(cols[i].value(0).toString(), e.name);
            QCOMPARE(cols[i].value(1).toString(),
                     fx.mysql ? mysql_type(e.type) : sqlite_type(e.type));
            QCOMPARE(cols[i].value(2).toBool(), e.not_null);
            // No DEFAULT clauses: MariaDB shows a nullable column's implicit default as NULL.
            const QVariant def = cols[i].value(3);
            QVERIFY2(def.isNull() || def.toString() == QLatin1String("NULL"),
                     qPrintable(table + '.' + e.name + " has a default"));
            // Matches both the sized "text(n)" and "long text". Numbers and dates have no
            // character set in the catalog and are left out.
            if (fx.mysql && e.type.contains(QLatin1String("text")))
                QCOMPARE(cols[i].value(4).toString(), QStringLiteral("utf8mb4"));
        }
    }
}

// The first half collects the columns that lead a non-unique index and compares them with the
// list; the second half looks up each foreign key with its target and its delete and update rules.
void TstDatabase::indexes_and_foreign_keys() {
    OPEN_BACKEND(fx);
    const QMap<QString, QStringList> indexed = {
        // id has the primary key alone; sales' shop_id starts the reports' index.
        {"products", {"shop_id", "barcode", "category"}},
        {"sales", {"shop_id"}},
        {"sale_items", {"shop_id", "sale_id", "product_id"}},
        {"customers", {"shop_id"}},
        {"customer_transactions", {"shop_id", "customer_id"}},
    };
    for (auto it = indexed.cbegin(); it != indexed.cend(); ++it) {
        // Holds names of columns that come first in a non-unique index. Being a set, it counts a
        // column once even when two indexes begin with it.
        QSet<QString> found; // "column unique?"
        if (fx.mysql) {
            // Only the first column of an index counts, since a lookup by a later column alone
            // cannot seek in it. For sales, an index that starts with shop_id is enough, whatever
            // follows.
            for (const QVariantList& r : fx.rows(
                     QStringLiteral("SELECT COLUMN_NAME, NON_UNIQUE FROM information_schema."
                                    "STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                    "AND INDEX_NAME <> 'PRIMARY' AND SEQ_IN_INDEX = 1"),
                     {it.key()}))
                if (r.value(1).toInt() == 1) found << r.value(0).toString();
        } else {
            // SQLite needs two steps: the list of the table's indexes, then the columns of each
            // one, where seqno 0 is the leading column.
            for (const QVariantList& idx :
                 fx.rows(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?)"),
                         {it.key()})) {
                // Unique indexes are skipped, so a barcode index that became unique would be
                // reported as missing.
                if (idx.value(1).toInt() != 0) continue;
                for (const QVariantList& c : fx.rows(
                         QStringLiteral("SELECT name FROM pragma_index_info(?) WHERE seqno = 0"),
                         {idx.value(0)}))
                    found << c.value(0).toString();
            }
        }
        for (const QString& column : it.value())
            QVERIFY2(found.contains(column), qPrintable(it.key() + '.' + column + " not indexed"));
        // Only the foreign-key columns that reports and pages read by carry an index of their
        // own (MariaDB adds one for every key).
        if (!fx.mysql) QCOMPARE(found.size(), it.value().size());
    }

    struct Fk {
        QString table, column, referenced;
    };
    const QList<Fk> fks = {{"sale_items", "sale_id", "sales"},
                           {"sale_items", "product_id", "products"},
                           {"customer_transactions", "customer_id", "customers"}};
    for (const Fk& fk : fks) {
        if (fx.mysql) {
            // KEY_COLUMN_USAGE knows which column points where and REFERENTIAL_CONSTRAINTS knows
            // the rules, so the two are joined by constraint name. A missing key leaves an empty
            // row, and the first comparison below fails.
            const QVariantList r =
                fx.rows(QStringLiteral("SELECT k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, "
                                       "c.DELETE_RULE, c.UPDATE_RULE FROM information_schema."
                                       "KEY_COLUMN_USAGE k JOIN information_schema."
                                       "REFERENTIAL_CONSTRAINTS c ON c.CONSTRAINT_SCHEMA = "
                                       "k.CONSTRAINT_SCHEMA AND c.CONSTRAINT_NAME = "
                                       "k.CONSTRAINT_NAME WHERE k.TABLE_SCHEMA = DATABASE() AND "
                                       "k.TABLE_NAME = ? AND k.COLUMN_NAME = ?"),
                        {fk.table, fk.column})
                    .value(0);
            QCOMPARE(r.value(0).toString(), fk.referenced);
            QCOMPARE(r.value(1).toString(), QStringLiteral("id"));
            // RESTRICT here and NO ACTION on SQLite both refuse to remove a parent row that still
            // has children. A cascading rule would let deleting a product silently take its sale
            // items along.
            QCOMPARE(r.value(2).toString(), QStringLiteral("RESTRICT"));
            QCOMPARE(r.value(3).toString(), QStringLiteral("RESTRICT"));
        } else {
            const QVariantList r =
                fx.rows(QStringLiteral("SELECT \"table\", \"to\", on_delete, on_update FROM "
                                       "pragma_foreign_key_list(?) WHERE \"from\" = ?"),
                        {fk.table, fk.column})
                    .value(0);
            QCOMPARE(r.value(0).toString(), fk.referenced);
            QCOMPARE(r.value(1).toString(), QStringLiteral("id"));
            QCOMPARE(r.value(2).toString(), QStringLiteral("NO ACTION"));
            QCOMPARE(r.value(3).toString(), QStringLiteral("NO ACTION"));
        }
    }
}

// The row is inserted before the second creation because the schema alone is not enough: tables
// dropped and made again would give the same snapshot but lose the product, which the final count
// would show.
void TstDatabase::table_creation_twice_changes_nothing() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    Product p = sample_product(QStringLiteral("BLZ-00001"));
    queries::insert_product(s, p);
    const QStringList before = schema_snapshot(fx);
    // Two empty snapshots would compare equal and prove nothing.
    QVERIFY(!before.isEmpty());
    QString out;
    {
        // The capture lives only inside this block, so its text is copied to a variable declared
        // outside before the block ends.
        testsupport::StdoutCapture capture;
        schema::init_db();
        out = capture.text();
    }
    QCOMPARE(out, QStringLiteral("Initializing Database...\nDatabase Initialized.\n"));
    QCOMPARE(schema_snapshot(fx), before);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
}

void TstDatabase::existing_table_is_not_altered() {
    // Starts without tables, so the old layouts can be created by hand before init_db sees the
    // database.
    OPEN_BACKEND(fx, DbFixture::Setup::Empty);
    // A products table from an older program: fewer columns, no indexes.
    fx.raw_exec(QStringLiteral("CREATE TABLE products (id INTEGER NOT NULL PRIMARY KEY, "
                               "shop_id INTEGER NOT NULL, barcode VARCHAR(50) NOT NULL, "
                               "name VARCHAR(200) NOT NULL)"));
    fx.raw_exec(QStringLiteral("CREATE TABLE customer_transactions (id INTEGER NOT NULL "
                               "PRIMARY KEY, shop_id INTEGER NOT NULL, customer_id INTEGER, "
                               "transaction_type VARCHAR(20) NOT NULL, amount FLOAT NOT NULL)"));
    // Has to do two things at once: create the tables that are missing and leave the two existing
    // ones alone, apart from the product cost column.
    schema::init_db();
    const QString count_columns =
        fx.mysql ? QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?")
                 : QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?)");
    // Only the nullable cost, added later, joins the old four.
    QCOMPARE(fx.scalar(count_columns, {"products"}).toInt(), 5);
    // Five of the eight columns in expected_tables: currency, description and date are not added
    // to an existing table.
    QCOMPARE(fx.scalar(count_columns, {"customer_transactions"}).toInt(), 5); // no currency
    // sales and customers did not exist, so they come out with their full five and seven columns
    // beside the old tables.
    QCOMPARE(fx.scalar(count_columns, {"sales"}).toInt(), 5);
    QCOMPARE(fx.scalar(count_columns, {"customers"}).toInt(), 7);
    // STATISTICS has one row for each column of an index, so names are counted with DISTINCT: an
    // index over three columns is still one.
    const QString count_indexes =
        fx.mysql ? QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM "
                                  "information_schema.STATISTICS WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND "
                                  "INDEX_NAME LIKE 'ix_%'")
                 : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                  "tbl_name = ? AND name LIKE 'ix_%'");
    // A table that already existed gets no indexes either; the new sales table below shows that
    // index creation itself did run.
    QCOMPARE(fx.scalar(count_indexes, {"products"}).toInt(), 0);
    QCOMPARE(fx.scalar(count_indexes, {"sales"}).toInt(), 1); // ix_sales_shop_type_date
}

void TstDatabase::unreachable_database_fails_at_first_statement() {
    // Port 1 on loopback refuses at once: init_db opens nothing, the table creation fails.
    db_manager.init_db(QStringLiteral("mysql://u:p@127.0.0.1:1/jewelry_db"));
    try {
        schema::init_db();
        // Reached only when no exception came; without it a creation that wrongly succeeded would
        // pass the test.
        QFAIL("table creation reached an unreachable server");
    } catch (const DatabaseError& e) {
        // is_operational tells a connection failure from a refused statement; the foreign key test
        // expects the opposite answer for its error.
        QVERIFY2(e.is_operational(), qPrintable(e.text()));
        // Both are client error numbers for a failed connection, and either one is accepted.
        QVERIFY2(e.text().startsWith(QLatin1String("2002")) ||
                     e.text().startsWith(QLatin1String("2003")),
                 qPrintable(e.text()));
    }
    // The failed attempt must not leave the session believing that a transaction is open.
    QVERIFY(!db_manager.get_session().in_transaction());
}

// The tables carry no DEFAULT clauses, as table_definitions checks, so whatever is stored for a
// field left unset has to come from the program. Rows are inserted with the bare minimum and then
// read with plain SQL.
void TstDatabase::program_side_defaults() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // The two seconds of slack on each side allow for lost fractions: a row written at
    // 12:00:00.900 may be stored as 12:00:00, which is earlier than a start time taken at
    // 12:00:00.800.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    Product p;
    p.barcode = QStringLiteral("X-1");
    p.name = QStringLiteral("Yalın");
    queries::insert_product(s, p);
    Sale sale;
    // Emptied on purpose: the insert itself has to supply SALE, not just the struct's initial
    // value. The currency below is cleared for the same reason and must be stored as TL.
    sale.transaction_type.clear();
    queries::insert_sale(s, sale);
    Customer c;
    c.full_name = QStringLiteral("Ayşe");
    queries::insert_customer(s, c);
    CustomerTransaction t;
    // The insert has written the new row's id back into the object, so the customer must be stored
    // before the debt that refers to it.
    t.customer_id = c.id;
    t.transaction_type = QString::fromLatin1(CUSTOMER_DEBT);
    t.amount = 5;
    t.currency.clear();
    queries::insert_customer_transaction(s, t);
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);

    const QVariantList row = fx.rows(QStringLiteral("SELECT base_purity, labor_milyem, "
                                                    "weight_gr, stock_quantity, category, "
                                                    "total_effective_purity, created_at, shop_id "
                                                    "FROM products WHERE id = ?"),
                                     {p.id})
                                 .value(0);
    QCOMPARE(row.value(0).toDouble(), 0.916);
    QCOMPARE(row.value(1).toDouble(), 0.0);
    QCOMPARE(row.value(2).toDouble(), 0.0);
    QCOMPARE(row.value(3).toInt(), 1);
    // An unset category must be stored as NULL, not as an empty string.
    QVERIFY(row.value(4).isNull());
    QVERIFY(row.value(5).isNull());
    QCOMPARE(row.value(7).toInt(), 1);

    const QVariantList sale_row =
        fx.rows(QStringLiteral("SELECT transaction_type, total_amount_tl, date FROM sales"))
            .value(0);
    QCOMPARE(sale_row.value(0).toString(), QStringLiteral("SALE"));
    QCOMPARE(sale_row.value(1).toDouble(), 0.0);
    const QVariantList ct_row =
        fx.rows(QStringLiteral("SELECT currency, date FROM customer_transactions")).value(0);
    QCOMPARE(ct_row.value(0).toString(), QStringLiteral("TL"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(), 0.0);

    for (const QVariant& stored : {row.value(6), sale_row.value(2), ct_row.value(1)}) {
        QDateTime when;
        if (fx.mysql) {
            when = stored.toDateTime();
            QCOMPARE(when.time().msec(), 0); // whole seconds
        } else {
            // SQLite has no date type of its own, so the stored text is checked for its exact form
            // with six fraction digits. The first 19 characters, such as "2024-01-02 03:04:05",
            // are then parsed without the fraction.
            const QString text = stored.toString();
            QVERIFY2(QRegularExpression(
                         QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}$"))
                         .match(text)
                         .hasMatch(),
                     qPrintable(text));
            when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        QVERIFY2(when >= before && when <= after, qPrintable(when.toString(Qt::ISODate)));
    }
    // Read back through the data layer, the defaults come out as they went in.
    const auto back = queries::find_product_by_id(s, p.id);
    QVERIFY(back.has_value());
    QCOMPARE(back->base_purity, 0.916);
    QCOMPARE(back->stock_quantity, 1);
    QVERIFY(back->category.isNull());
    // Compared with a tolerance because the database may have cut the fraction of a second.
    QVERIFY(qAbs(back->created_at.secsTo(p.created_at)) <= 1);
}

// An unset shop (0) or shop 1 is replaced by the active one, while another number is kept. With
// shop 7 active, 0 and 1 are both stored as 7, but 3 stays 3. Each lambda adds its values in the
// order active, given, stored, after the backend column.
void TstDatabase::shop_stamp_on_insert_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    add_backend_rows("active 7, row 1", [](QTestData& r) { r << 7 << 1 << 7; });
    add_backend_rows("active 7, row unset", [](QTestData& r) { r << 7 << 0 << 7; });
    add_backend_rows("active 7, row 3", [](QTestData& r) { r << 7 << 3 << 3; });
    add_backend_rows("active 1, row 1", [](QTestData& r) { r << 1 << 1 << 1; });
    add_backend_rows("active 1, row 4", [](QTestData& r) { r << 1 << 4 << 4; });
}

void TstDatabase::shop_stamp_on_insert() {
    OPEN_BACKEND(fx);
    QFETCH(int, active);
    QFETCH(int, given);
    QFETCH(int, stored);
    // Set before the inserts, because the stamp is taken from the shop active at that moment.
    db_manager.set_shop_id(active);
    Session& s = db_manager.get_session();
    Product p = sample_product(QStringLiteral("S-1"), given);
    queries::insert_product(s, p);
    Sale sale;
    sale.shop_id = given;
    queries::insert_sale(s, sale);
    SaleItem item;
    item.shop_id = given;
    // The product and the sale are inserted first, since the item needs their ids to satisfy its
    // foreign keys.
    item.sale_id = sale.id;
    item.product_id = p.id;
    queries::insert_sale_item(s, item);
    Customer c; // never stamped
    c.shop_id = given;
    c.full_name = QStringLiteral("Mehmet");
    queries::insert_customer(s, c);

    // The stamp is written to the caller's object as well, so it agrees with the stored row.
    QCOMPARE(p.shop_id, stored);
    for (const char* table : {"products", "sales", "sale_items"})
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT shop_id FROM %1").arg(QLatin1String(table))).toInt(),
            stored);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT shop_id FROM customers")).toInt(), given);
    // A row stamped for another shop is invisible to every read of the program.
    const bool visible = stored == active;
    // With shop 7 active and a row given as 3, the row is stored under 3, so both lookups find
    // nothing and the product list is empty.
    QCOMPARE(queries::find_product_by_id(s, p.id).has_value(), visible);
    QCOMPARE(queries::find_sale_by_id(s, sale.id).has_value(), visible);
    QCOMPARE(queries::products_of_shop(s).size(), visible ? 1 : 0);
}

// Two shops hold a product with the same code in one database. Reads by id, code, name and list
// must stay within the active shop, while rows reached through a sale or a customer id are
// returned whatever their shop.
void TstDatabase::shop_filter_on_read() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // Rows of shop 3 and 7, written while each shop was active.
    db_manager.set_shop_id(3);
    Product p3 = sample_product(QStringLiteral("CODE-1"), 3);
    queries::insert_product(s, p3);
    Sale sale3;
    sale3.shop_id = 3;
    queries::insert_sale(s, sale3);
    Customer c3;
    c3.shop_id = 3;
    c3.full_name = QStringLiteral("Üç");
    queries::insert_customer(s, c3);
    db_manager.set_shop_id(7);
    Product p7 = sample_product(QStringLiteral("CODE-1"), 7);
    queries::insert_product(s, p7);
    Sale sale7;
    sale7.shop_id = 7;
    queries::insert_sale(s, sale7);
    SaleItem own;
    own.sale_id = sale7.id;
    own.product_id = p7.id;
    queries::insert_sale_item(s, own);
    // An item of another shop under this shop's sale, as an older program may have left it.
    fx.raw_exec(QStringLiteral("INSERT INTO sale_items (shop_id, sale_id, product_id, quantity) "
                               "VALUES (3, ?, ?, 2)"),
                {sale7.id, p3.id});

    // The row exists, as load_product shows further down; it is hidden only because shop 7 is
    // active.
    QVERIFY(!queries::find_product_by_id(s, p3.id).has_value());
    QVERIFY(queries::find_product_by_id(s, p7.id).has_value());
    // Both shops use the code; each read finds the active shop's piece only.
    const auto by_code = queries::find_product_by_barcode(s, QStringLiteral("CODE-1"));
    QVERIFY(by_code.has_value());
    QCOMPARE(by_code->id, p7.id);
    QVERIFY(queries::barcode_in_use(s, QStringLiteral("CODE-1")));
    QVERIFY(!queries::barcode_in_use(s, QStringLiteral("CODE-2")));
    QCOMPARE(queries::products_of_shop(s).size(), 1);
    QCOMPARE(queries::products_of_shop(s).value(0).id, p7.id);
    // Looked up by the other shop's product name, the active shop's piece is returned.
    QCOMPARE(queries::find_product_by_name(s, p3.name)->id, p7.id);
    QVERIFY(!queries::find_sale_by_id(s, sale3.id).has_value());
    QVERIFY(queries::find_sale_by_id(s, sale7.id).has_value());

    // Relationship loads are not filtered.
    const QVector<SaleItem> items = queries::items_of_sale(s, sale7.id);
    QCOMPARE(items.size(), 2);
    // The second item is the one inserted by raw SQL after the shop's own, and it keeps the
    // foreign shop number it was given.
    QCOMPARE(items[1].shop_id, 3);
    QCOMPARE(items[1].quantity, 2);
    // Follows the item's product id without the shop filter and returns the very product that
    // find_product_by_id refused above.
    const auto related = queries::load_product(s, items[1].product_id);
    QVERIFY(related.has_value());
    QCOMPARE(related->shop_id, 3);
    // Customers are never filtered.
    const auto customer = queries::find_customer_by_id(s, c3.id);
    QVERIFY(customer.has_value());
    QCOMPARE(customer->full_name, QStringLiteral("Üç"));
}

void TstDatabase::foreign_key_refuses_deleting_sold_product() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // This product is already referred to by a sale item, while the spare one below has no sales,
    // so the two deletes differ only in that.
    const Product sold = stored_sold_product(s, QStringLiteral("SOLD-1"));
    Product spare = sample_product(QStringLiteral("SPARE-1"));
    queries::insert_product(s, spare);
    try {
        queries::delete_product(s, sold.id);
        QFAIL("a sold product was deleted");
    } catch (const DatabaseError& e) {
        QVERIFY2(!e.is_operational(), qPrintable(e.text()));
        // MariaDB reports a parent row still in use as error 1451; SQLite gives no such number, so
        // its message text is matched instead.
        QVERIFY2(e.text().contains(fx.mysql ? QLatin1String("1451") : QLatin1String("FOREIGN KEY")),
                 qPrintable(e.text()));
    }
    QCOMPARE(
        fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"), {sold.id}).toInt(),
        1);
    // Deleting the unsold product succeeds on the same session, which shows that the refusal came
    // from the reference and that the failed delete left the session usable. Only the sold product
    // remains.
    queries::delete_product(s, spare.id);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 1);
    // A sale item cannot point at a missing product either.
    SaleItem dangling;
    // The sale id is taken from an existing item so that the product is the only bad reference;
    // with a missing sale too, the error would not show which key refused the row.
    dangling.sale_id = queries::items_of_sale(s, 1).value(0).sale_id;
    // The spare product was deleted just above, so its id is well formed but no longer refers to a
    // row.
    dangling.product_id = spare.id;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, queries::insert_sale_item(s, dangling));
}

// These tests need no window or display, so the main function creates only a core application.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
