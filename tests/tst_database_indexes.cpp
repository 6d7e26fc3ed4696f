// The tables' indexes on both backends: what the queries need is there, nothing repeats the
// primary key or the start of another index, and a database made with the older indexes loses
// the redundant ones at the next table creation with its rows untouched.
#include "database/customer_queries.h"
#include "database/queries.h"
#include "models/schema.h"
#include "tst_database_fixture.h"

#include <QMap>

namespace {

struct IndexInfo {
    QStringList columns;
    bool unique = false;
};

// Every index of a table by name, read from the database's own catalogue; the primary key
// counts as the index "PRIMARY" over id on both (SQLite keeps an INTEGER key in the rowid).
QMap<QString, IndexInfo> indexes_of(const DbFixture& fx, const QString& table) {
    QMap<QString, IndexInfo> out;
    const auto rows =
        fx.mysql ? fx.rows("SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM "
                           "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                           "TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX",
                           {table})
                 : fx.rows("SELECT l.name, NOT l.\"unique\", i.name FROM pragma_index_list(?) l, "
                           "pragma_index_info(l.name) i ORDER BY l.name, i.seqno",
                           {table});
    for (const QVariantList& r : rows) {
        IndexInfo& info = out[r.value(0).toString()];
        info.columns << r.value(2).toString();
        info.unique = r.value(1).toInt() == 0;
    }
    if (!fx.mysql) out[QStringLiteral("PRIMARY")] = {{QStringLiteral("id")}, true};
    return out;
}

// The whole catalogue as text, for comparing two states of a database.
QStringList catalogue(const DbFixture& fx) {
    QStringList out;
    for (const QString& table : schema::table_names()) {
        const QMap<QString, IndexInfo> indexes = indexes_of(fx, table);
        for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
            out << QStringLiteral("%1.%2(%3)%4")
                       .arg(table, it.key(), it->columns.join(QLatin1Char(',')),
                            it->unique ? QStringLiteral(" unique") : QString());
    }
    return out;
}

// Row counts of every table, in table order.
QList<int> row_counts(const DbFixture& fx) {
    QList<int> out;
    for (const QString& table : schema::table_names())
        out << fx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return out;
}

bool starts_with(const QStringList& longer, const QStringList& prefix) {
    return prefix.size() <= longer.size() && longer.mid(0, prefix.size()) == prefix;
}

// The indexes an earlier version made that repeat another one.
QStringList old_redundant_indexes() {
    QStringList out;
    for (const QString& table : schema::table_names())
        out << QStringLiteral("ix_%1_id").arg(table);
    out << QStringLiteral("ix_sales_shop_id") << QStringLiteral("ix_sale_items_shop_id")
        << QStringLiteral("ix_customers_shop_id");
    return out;
}

// Makes the older indexes by hand, as an earlier version's table creation did.
void make_old_indexes(const DbFixture& fx) {
    for (const QString& table : schema::table_names())
        fx.raw_exec(QStringLiteral("CREATE INDEX ix_%1_id ON %1 (id)").arg(table));
    fx.raw_exec(QStringLiteral("CREATE INDEX ix_sales_shop_id ON sales (shop_id)"));
    fx.raw_exec(QStringLiteral("CREATE INDEX ix_sale_items_shop_id ON sale_items (shop_id)"));
    fx.raw_exec(QStringLiteral("CREATE INDEX ix_customers_shop_id ON customers (shop_id)"));
}

// A few rows in the tables that checkouts and the customer pages write.
void fill() {
    Session& s = db_manager.get_session();
    for (const QString& barcode : {QStringLiteral("IX-1"), QStringLiteral("IX-2")}) {
        Product sold = sample_product(barcode);
        queries::insert_product(s, sold);
        queries::record_checkout(s, TransactionMode::Sale, 1, 100.0,
                                 {{sold.id, sold.barcode, sold.name, 1, 100.0}});
    }
    Customer c;
    c.shop_id = 1;
    c.full_name = QStringLiteral("Ayşe Kaya");
    queries::insert_customer(s, c);
}

} // namespace

class TstDatabaseIndexes : public QObject {
    Q_OBJECT

private slots:
    void fresh_database_has_the_queries_indexes_data();
    void fresh_database_has_the_queries_indexes();
    void no_index_repeats_another_data();
    void no_index_repeats_another();
    void old_database_loses_redundant_indexes_data();
    void old_database_loses_redundant_indexes();
};

void TstDatabaseIndexes::fresh_database_has_the_queries_indexes_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("columns");
    struct Expected {
        const char* table;
        const char* index;
        QStringList columns;
        // MariaDB makes a foreign key's index itself, named by the column.
        const char* mysql_index = nullptr;
    };
    const QList<Expected> expected = {
        {"products", "ix_products_shop_id", {"shop_id"}},
        {"products", "ix_products_barcode", {"barcode"}},
        {"products", "ix_products_category", {"category"}},
        {"sales", "ix_sales_shop_type_date", {"shop_id", "transaction_type", "date"}},
        {"sale_items",
         "ix_sale_items_sale_lines",
         {"sale_id", "shop_id", "product_id", "quantity", "snapshot_price_per_unit",
          "profit_per_unit"}},
        {"sale_items",
         "ix_sale_items_shop_type_date",
         {"shop_id", "transaction_type", "date", "sale_id", "id", "product_id", "quantity",
          "snapshot_price_per_unit", "profit_per_unit"}},
        {"customers", "ix_customers_shop_name", {"shop_id", "full_name", "id"}},
        {"customer_transactions", "ix_customer_transactions_shop_id", {"shop_id"}},
        {"sale_items", "ix_sale_items_product_id", {"product_id"}, "product_id"},
        {"customer_transactions",
         "ix_customer_transactions_customer_id",
         {"customer_id"},
         "customer_id"},
        {"operation_keys", "ux_operation_keys_op_key", {"op_key"}},
        {"sale_snapshots", "ix_sale_snapshots_sale_id", {"sale_id"}},
        {"sale_snapshot_lines", "ix_sale_snapshot_lines_sale_id", {"sale_id"}},
        {"sale_snapshot_rates", "ix_sale_snapshot_rates_sale_id", {"sale_id"}},
    };
    for (const char* b : {"sqlite", "mariadb"})
        for (const Expected& e : expected)
            QTest::addRow("%s: %s", b, e.index)
                << QString::fromLatin1(b) << QString::fromLatin1(e.table)
                << QString::fromLatin1(b == QLatin1String("mariadb") && e.mysql_index
                                           ? e.mysql_index
                                           : e.index)
                << e.columns;
}

void TstDatabaseIndexes::fresh_database_has_the_queries_indexes() {
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(QStringList, columns);
    OPEN_BACKEND(fx);
    const QMap<QString, IndexInfo> indexes = indexes_of(fx, table);
    QVERIFY2(indexes.contains(index), qPrintable(catalogue(fx).join(QLatin1Char('\n'))));
    QCOMPARE(indexes.value(index).columns, columns);
    QCOMPARE(indexes.value(QStringLiteral("PRIMARY")).columns, QStringList{"id"});
    // A foreign key's column always has an index that starts with it: every read by sale or
    // by customer uses one, and MariaDB needs one for the key.
    const auto fks = fx.mysql ? fx.rows("SELECT COLUMN_NAME FROM information_schema."
                                        "KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND "
                                        "TABLE_NAME = ? AND REFERENCED_TABLE_NAME IS NOT NULL",
                                        {table})
                              : fx.rows("SELECT \"from\" FROM pragma_foreign_key_list(?)", {table});
    for (const QVariantList& fk : fks) {
        bool covered = false;
        for (const IndexInfo& info : indexes)
            covered = covered || info.columns.value(0) == fk.value(0).toString();
        QVERIFY2(covered, qPrintable(table + "." + fk.value(0).toString()));
    }
}

void TstDatabaseIndexes::no_index_repeats_another_data() {
    VELMORA_BACKEND_ROWS();
}

// No index is the start of another one (the primary key included), save the unique ones,
// whose point is the rule and not the search: each of them would only cost every write.
void TstDatabaseIndexes::no_index_repeats_another() {
    OPEN_BACKEND(fx);
    for (const QString& table : schema::table_names()) {
        const QMap<QString, IndexInfo> indexes = indexes_of(fx, table);
        for (auto a = indexes.cbegin(); a != indexes.cend(); ++a) {
            if (a->unique) continue;
            for (auto b = indexes.cbegin(); b != indexes.cend(); ++b)
                QVERIFY2(a.key() == b.key() || !starts_with(b->columns, a->columns),
                         qPrintable(QStringLiteral("%1: %2 repeats %3")
                                        .arg(table, a.key(), b.key())));
        }
    }
    for (const QString& index : old_redundant_indexes())
        QVERIFY2(!catalogue(fx).join(QLatin1Char(' ')).contains("." + index + "("),
                 qPrintable(index));
}

void TstDatabaseIndexes::old_database_loses_redundant_indexes_data() {
    VELMORA_BACKEND_ROWS();
}

void TstDatabaseIndexes::old_database_loses_redundant_indexes() {
    OPEN_BACKEND(fx);
    const QStringList fresh = catalogue(fx);
    fill();
    if (QTest::currentTestFailed()) return;
    make_old_indexes(fx);
    if (QTest::currentTestFailed()) return;
    const QList<int> counts = row_counts(fx);
    QCOMPARE(counts.value(0), 2); // products
    QCOMPARE(counts.value(1), 2); // sales
    const QStringList old = catalogue(fx);
    for (const QString& index : old_redundant_indexes())
        QVERIFY2(old.join(QLatin1Char(' ')).contains("." + index + "("), qPrintable(index));

    schema::init_db();
    QCOMPARE(catalogue(fx), fresh);
    QCOMPARE(row_counts(fx), counts);
    // The queries still find their rows through what is left.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sales WHERE shop_id = 1").toInt(), 2);
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sale_items s JOIN sales h ON h.id = s.sale_id "
                       "WHERE h.shop_id = 1")
                 .toInt(),
             2);

    // The next start finds nothing to do.
    schema::init_db();
    QCOMPARE(catalogue(fx), fresh);
    QCOMPARE(row_counts(fx), counts);
}

QTEST_GUILESS_MAIN(TstDatabaseIndexes)
#include "tst_database_indexes.moc"
