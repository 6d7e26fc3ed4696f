// The report worker on both backends: the sales and purchase lists, the stock report and its
// comparison form, shop scope and failures.
#include "tst_report_fixture.h"

using namespace reporttest;

namespace {

// A fixed day and time, so rows, periods and report instants do not depend on the machine's clock.
const QDate DAY(2026, 3, 5);
// The odd seconds and fraction matter: the standard instants carry them on. The daily one is the
// evening before at 23:59:20.500, which standard_instants_undo_later_rows_only hits exactly.
const QDateTime NOW(DAY, QTime(14, 30, 20, 500));
// After the daily instant and before NOW. A row stamped here belongs to the present stock but is
// undone for the daily, weekly, monthly and yearly balances.
const QDateTime TODAY_10(DAY, QTime(10, 0, 0));

// The coin category. Its products are counted in pieces under a coin name and stay out of the gram
// balances.
const QString SAR = QStringLiteral("Sarrafiye");

} // namespace

// Qt Test runs each slot once for every row its _data partner adds, so a check here has to hold on
// SQLite and on MariaDB alike. Where the two differ, the test asks fx.mysql. The expected stock
// figures rest on one rule: a balance at an instant is the present stock with the later rows
// undone, a sale added back and a purchase taken off.
class TstReportWorker : public QObject {
    Q_OBJECT
private slots:
    void day_bounds_data() { VELMORA_BACKEND_ROWS(); }
    void day_bounds();
    void empty_period_data() { VELMORA_BACKEND_ROWS(); }
    void empty_period();
    void line_fields_data() { VELMORA_BACKEND_ROWS(); }
    void line_fields();
    void gram_balances_data();
    void gram_balances();
    void manual_piece_sold_today_data() { VELMORA_BACKEND_ROWS(); }
    void manual_piece_sold_today();
    void coins_grouped_and_negative_data() { VELMORA_BACKEND_ROWS(); }
    void coins_grouped_and_negative();
    void standard_instants_undo_later_rows_only_data() { VELMORA_BACKEND_ROWS(); }
    void standard_instants_undo_later_rows_only();
    void reversed_comparison_data() { VELMORA_BACKEND_ROWS(); }
    void reversed_comparison();
    void other_shop_never_counted_data() { VELMORA_BACKEND_ROWS(); }
    void other_shop_never_counted();
    void failure_reports_once_and_releases_data() { VELMORA_BACKEND_ROWS(); }
    void failure_reports_once_and_releases();
    void coin_without_count_fails_data();
    void coin_without_count_fails();
    void each_type_fills_only_its_part_data() { VELMORA_BACKEND_ROWS(); }
    void each_type_fills_only_its_part();
    void report_indexes_also_on_existing_tables_data() { VELMORA_BACKEND_ROWS(); }
    void report_indexes_also_on_existing_tables();
};

// Both ends of the day belong to the period: 00:00:00 and 23:59:59 are listed, one second before
// or after is not. Each row has a price of its own, so the list of prices tells which rows came
// through.
void TstReportWorker::day_bounds() {
    OPEN_BACKEND(fx);
    const qint64 p = add_product(fx, "Ajda Bilezik", "Bilezik", 10.0, 1);
    add_sale(fx, "SALE", QDateTime(DAY, QTime(0, 0, 0)), {{p, 1, 100.0}});
    add_sale(fx, "SALE", QDateTime(DAY, QTime(23, 59, 59)), {{p, 1, 200.0}});
    add_sale(fx, "SALE", QDateTime(DAY.addDays(1), QTime(0, 0, 0)), {{p, 1, 300.0}});
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-1), QTime(23, 59, 59)), {{p, 1, 400.0}});
    add_sale(fx, "PURCHASE", QDateTime(DAY, QTime(12, 0, 0)), {{p, 1, 500.0}});
    if (!fx.mysql) // the SQLite file keeps fractions: the last second is the day's to its end
        add_sale(fx, "SALE", QDateTime(DAY, QTime(23, 59, 59, 400)), {{p, 1, 250.0}});
    const ReportResult r = run_lines(ReportType::Sales, DAY, DAY);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.type, ReportType::Sales);
    QList<double> prices;
    for (const ReportLine& l : r.lines)
        prices << l.price;
    // The lines come newest first, so the order is checked along with the choice. The 400 and 300
    // rows of the neighbouring days and the 500 purchase must be missing.
    if (fx.mysql)
        QCOMPARE(prices, (QList<double>{200.0, 100.0}));
    else
        QCOMPARE(prices, (QList<double>{250.0, 200.0, 100.0}));
    // The oldest line is the one at midnight, which shows that the start of the day is inclusive
    // and that its time is read back unshifted.
    QCOMPARE(r.lines.last().date, QDateTime(DAY, QTime(0, 0, 0)));

    // The same day asked for as purchases gives the 500 row alone; the transaction type splits the
    // two lists.
    const ReportResult bought = run_lines(ReportType::Purchase, DAY, DAY);
    QCOMPARE(bought.type, ReportType::Purchase);
    QCOMPARE(bought.lines.size(), 1);
    QCOMPARE(bought.lines[0].price, 500.0);
}

// The one sale is on 5 March and the period runs from 6 to 8 March. A period without rows is a
// result with no lines, not an error.
void TstReportWorker::empty_period() {
    OPEN_BACKEND(fx);
    const qint64 p = add_product(fx, "Yüzük", "Yüzük", 3.0, 1);
    add_sale(fx, "SALE", QDateTime(DAY, QTime(9, 0)), {{p}});
    const ReportResult r = run_lines(ReportType::Sales, DAY.addDays(1), DAY.addDays(3));
    QVERIFY(r.error.isEmpty());
    QVERIFY(r.lines.isEmpty());
}

// One transaction with two items gives two lines, each with its own product, quantity, price and
// profit. The piece has no stock left and is still listed, since the list follows the sale and not
// the shelf.
void TstReportWorker::line_fields() {
    OPEN_BACKEND(fx);
    const qint64 piece = add_product(fx, "Ajda Bilezik", "Bilezik", 12.25, 0);
    const qint64 coin = add_product(fx, "Yeni Çeyrek", SAR, 1.0, 5);
    add_sale(fx, "SALE", QDateTime(DAY, QTime(9, 0)),
             {{piece, 2, 31000.5, QVariant()}, {coin, 3, 5120.0, 12.5}});
    // Name and category are the product's present ones.
    fx.raw_exec("UPDATE products SET name = 'Burma Bilezik' WHERE id = ?", {piece});
    const ReportResult r = run_lines(ReportType::Sales, DAY, DAY);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.lines.size(), 2);
    // Both lines share one sale time, so their order says nothing; they are looked up by name
    // instead.
    QMap<QString, ReportLine> by_name;
    for (const ReportLine& l : r.lines)
        by_name[l.product_name] = l;
    // Found under the new name although the sale was stored before the rename. If the old name
    // came back, value() would hand over a default line and the checks below would fail.
    const ReportLine b = by_name.value(QStringLiteral("Burma Bilezik"));
    QCOMPARE(b.category, QStringLiteral("Bilezik"));
    QCOMPARE(b.weight_gr, 12.25);
    QCOMPARE(b.quantity, 2);
    QCOMPARE(b.price, 31000.5);
    QCOMPARE(b.profit_unit, 0.0); // an empty profit
    const ReportLine c = by_name.value(QStringLiteral("Yeni Çeyrek"));
    QCOMPARE(c.category, SAR);
    QCOMPARE(c.quantity, 3);
    QCOMPARE(c.profit_unit, 12.5);
    QCOMPARE(c.date, QDateTime(DAY, QTime(9, 0)));
}

// The stock left is 12.5 g in both cases. Undoing today's 5 g sale gives 12.5 + 5 = 17.5, undoing
// the 3 g purchase gives 12.5 - 3 = 9.5.
void TstReportWorker::gram_balances_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("daily");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: 5 g sold today", b) << b << "SALE" << 5.0 << 17.5;
        QTest::addRow("%s: 3 g bought back today", b) << b << "PURCHASE" << 3.0 << 9.5;
    }
}

// The stock given to add_product is the count after the day's movement, as add_sale leaves the
// counts alone. So the moved piece has 0 and does not weigh in the present balance of 3 x 2.5 + 1
// x 5 = 12.5 g.
void TstReportWorker::gram_balances() {
    QFETCH(QString, type);
    QFETCH(double, weight);
    QFETCH(double, daily);
    OPEN_BACKEND(fx);
    add_product(fx, "Kolye", "Kolye", 2.5, 3);    // 7.5 g
    add_product(fx, "Küpe", "Küpe", 5.0, 1);      // 5 g: 12.5 g now
    add_product(fx, "Eski", QVariant(), 50.0, 4); // no category: neither grams nor coins
    // Nine pieces without a weight add 0 g; they must not make the sum empty or the run fail.
    add_product(fx, "Boş", "Diğer", QVariant(), 9);
    const qint64 moved = add_product(fx, "Taşınan", "Yüzük", weight, 0);
    add_sale(fx, type, TODAY_10, {{moved, 1}});
    const ReportResult r = run_stock(NOW);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.stock.mode, QStringLiteral("standard"));
    // The five balances are current, daily, weekly, monthly and yearly.
    QCOMPARE(r.stock.data.keys().size(), 5);
    QCOMPARE(r.stock.data.value("current").gram, 12.5);
    QCOMPARE(r.stock.data.value("daily").gram, daily);
    // The only movement is today's, so the balance a year back equals the daily one.
    QCOMPARE(r.stock.data.value("yearly").gram, daily);
    QVERIFY(r.stock.data.value("current").sarrafiye.isEmpty());
}

// A piece with a MAN- barcode and no stock left is undone like any other: 6 g are there now, and 6
// + 4 = 10 g stood at the daily instant.
void TstReportWorker::manual_piece_sold_today() {
    OPEN_BACKEND(fx);
    add_product(fx, "Zincir", "Zincir", 6.0, 1);
    const qint64 manual = add_product(fx, "Elden", "Bilezik", 4.0, 0, 1, "MAN-12345");
    add_sale(fx, "SALE", TODAY_10, {{manual, 1}});
    const ReportResult r = run_stock(NOW);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.stock.data.value("current").gram, 6.0);
    QCOMPARE(r.stock.data.value("daily").gram, 10.0);
}

// Yeni Çeyrek and Eski Çeyrek fall under the one name Çeyrek: 3 + 1 = 4 now, and 4 + 2 = 6 before
// today's sale of two.
void TstReportWorker::coins_grouped_and_negative() {
    OPEN_BACKEND(fx);
    const qint64 yeni = add_product(fx, "Yeni Çeyrek", SAR, 1.0, 3);
    add_product(fx, "Eski Çeyrek", SAR, 1.0, 1);
    const qint64 ata = add_product(fx, "Ata Lira", SAR, 1.0, 0); // corrected down to 0
    add_sale(fx, "SALE", TODAY_10, {{yeni, 2}});
    add_sale(fx, "PURCHASE", TODAY_10.addSecs(60), {{ata, 2}});
    const ReportResult r = run_stock(NOW);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const CoinCounts now = r.stock.data.value("current").sarrafiye;
    const CoinCounts daily = r.stock.data.value("daily").sarrafiye;
    QCOMPARE(now.value("Çeyrek"), 4);
    QCOMPARE(daily.value("Çeyrek"), 6);
    QCOMPARE(now.value("Ata Lira"), 0);
    // Undoing a purchase of 2 from a count of 0 gives -2. The figure is kept as it is and not
    // raised to 0, so a count corrected by hand stays visible in the report.
    QCOMPARE(daily.value("Ata Lira"), -2);
    QCOMPARE(daily.keys(), (QList<QString>{"Ata Lira", "Çeyrek"}));
    // Coins never enter the grams.
    QCOMPARE(r.stock.data.value("daily").gram, 0.0);
}

// Each piece weighs 1 g and the quantities 2, 4, 8, 16 and 1000 differ, so any balance shows at
// once which sales were undone for it.
void TstReportWorker::standard_instants_undo_later_rows_only() {
    OPEN_BACKEND(fx);
    const qint64 p = add_product(fx, "Set", "Set", 1.0, 100);
    // One sale in each span, each of a different size, and one exactly at the daily instant.
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-1), QTime(23, 59, 20, 500)), {{p, 1000}});
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-3), QTime(12, 0)), {{p, 2}});
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-20), QTime(12, 0)), {{p, 4}});
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-200), QTime(12, 0)), {{p, 8}});
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-400), QTime(12, 0)), {{p, 16}});
    const ReportResult r = run_stock(NOW);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // A row stamped exactly at an instant stays in its balance (MariaDB keeps whole seconds,
    // and the instant's fraction is dropped with it).
    QCOMPARE(r.stock.data.value("daily").gram, 100.0);
    // The weekly instant lies before the 1000 and the 2: 100 + 1000 + 2 = 1102. The monthly one
    // adds the 4 and the yearly one the 8. The 16 sold 400 days ago is older than all of them and
    // is never undone.
    QCOMPARE(r.stock.data.value("weekly").gram, 1102.0);
    QCOMPARE(r.stock.data.value("monthly").gram, 1106.0);
    QCOMPARE(r.stock.data.value("yearly").gram, 1114.0);
}

// A comparison whose start lies after its end is worked out as asked; the two instants are not
// swapped.
void TstReportWorker::reversed_comparison() {
    OPEN_BACKEND(fx);
    const qint64 p = add_product(fx, "Bileklik", "Bileklik", 2.0, 5);
    const qint64 coin = add_product(fx, "Yeni Yarım", SAR, 1.0, 2);
    // Between the two instants, so it is undone for the earlier one only.
    add_sale(fx, "SALE", QDateTime(DAY.addDays(-2), QTime(10, 0)), {{p, 3}, {coin, 1}});
    const QDateTime later(DAY.addDays(-1), QTime(23, 59, 59));
    const QDateTime earlier(DAY.addDays(-4), QTime(23, 59, 59));
    const ReportResult r = run_stock(NOW, ReportsWorker::Range{later, earlier});
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.stock.mode, QStringLiteral("custom"));
    // The start is the later instant, after the sale: 5 x 2 g = 10. At the end, the earlier
    // instant, the 3 pieces are back: 10 + 6 = 16. The coin goes from 2 to 3 in the same way.
    QCOMPARE(r.stock.bal_start, 10.0);
    QCOMPARE(r.stock.bal_end, 16.0);
    QCOMPARE(r.stock.s_start.value("Yarım"), 2);
    QCOMPARE(r.stock.s_end.value("Yarım"), 3);
    QCOMPARE(r.stock.dt_range.first, later);
    QCOMPARE(r.stock.dt_range.second, earlier);
}

// Shop 2 is the active one. Shop 3 has stock, sales and a purchase of its own, and its goods even
// turn up on a sale of shop 2; none of it may reach shop 2's lists or balances.
void TstReportWorker::other_shop_never_counted() {
    OPEN_BACKEND(fx);
    db_manager.set_shop_id(2);
    const qint64 mine = add_product(fx, "Benim", "Bilezik", 1.0, 1, 2);
    const qint64 theirs = add_product(fx, "Onların", "Bilezik", 7.0, 10, 3);
    const qint64 their_coin = add_product(fx, "Yeni Tam", SAR, 1.0, 4, 3);
    add_sale(fx, "SALE", TODAY_10, {{mine, 1, 10.0}}, 2);
    add_sale(fx, "SALE", TODAY_10, {{theirs, 1, 70.0}, {their_coin, 1}}, 3);
    add_sale(fx, "PURCHASE", TODAY_10, {{theirs, 2, 70.0}}, 3);
    // Items of this shop that name another shop's products count neither.
    add_sale(fx, "SALE", TODAY_10, {{theirs, 1, 70.0}, {their_coin, 2}}, 2);
    const ReportResult lines = run_lines(ReportType::Sales, DAY, DAY, 2);
    QCOMPARE(lines.lines.size(), 1);
    QCOMPARE(lines.lines[0].product_name, QStringLiteral("Benim"));
    const ReportResult r = run_stock(NOW, std::nullopt, 2);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // One piece of 1 g now, and one more before today's sale. The 10 x 7 g of shop 3 would show up
    // here as 70 g more.
    QCOMPARE(r.stock.data.value("current").gram, 1.0);
    QCOMPARE(r.stock.data.value("daily").gram, 2.0);
    // No coin key at all, not even one with 0: the two coins sold under shop 2 belong to a product
    // of shop 3.
    QVERIFY(r.stock.data.value("daily").sarrafiye.isEmpty());
    // A worker asked for a shop other than the active one reads nothing.
    const ReportResult foreign = run_lines(ReportType::Sales, DAY, DAY, 3);
    QVERIFY(!foreign.error.isEmpty());
    QVERIFY(foreign.lines.isEmpty());
}

// With the items table gone, the list and the stock report must each end in an error result that
// still names its type and carries no half-filled data.
void TstReportWorker::failure_reports_once_and_releases() {
    OPEN_BACKEND(fx);
    const qint64 p = add_product(fx, "Kolye", "Kolye", 2.0, 1);
    add_sale(fx, "SALE", TODAY_10, {{p}});
    fx.raw_exec("DROP TABLE sale_items");
    // Taken once the backend is open and before a worker runs, so a name more at the end would be
    // a connection a worker left behind.
    const QStringList connections = QSqlDatabase::connectionNames();
    for (const ReportType type : {ReportType::Sales, ReportType::Stock}) {
        const ReportResult r =
            type == ReportType::Stock ? run_stock(NOW) : run_lines(type, DAY, DAY);
        QCOMPARE(r.type, type);
        QVERIFY(!r.error.isEmpty());
        // The text of the database's own error comes through, which is what names the missing
        // table.
        QVERIFY2(r.error.contains("sale_items"), qPrintable(r.error));
        QVERIFY(r.lines.isEmpty());
        QVERIFY(r.stock.mode.isEmpty());
    }
    // The worker's connection is gone with its session.
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
}

// Two ways to an unknown coin count. An item without a quantity spoils only the instants before
// it, so later ones still work; a product without a stock count spoils them all, as each balance
// starts from it.
void TstReportWorker::coin_without_count_fails_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariant>("stock");
    QTest::addColumn<QVariant>("sold");
    QTest::addColumn<bool>("later_instants_work");
    for (const char* b : {"sqlite", "mariadb"}) {
        QTest::addRow("%s: coin item without quantity", b)
            << b << QVariant(3) << QVariant() << true;
        QTest::addRow("%s: coin without stock count", b) << b << QVariant() << QVariant(1) << false;
    }
}

// An empty coin count leaves the coins unknown: the run fails and names the coin.
void TstReportWorker::coin_without_count_fails() {
    QFETCH(QVariant, stock);
    QFETCH(QVariant, sold);
    QFETCH(bool, later_instants_work);
    OPEN_BACKEND(fx);
    const qint64 coin = add_product(fx, "Yeni Çeyrek", SAR, 1.0, stock);
    add_product(fx, "Kolye", "Kolye", 2.0, QVariant()); // a piece without a count weighs 0
    add_sale(fx, "SALE", TODAY_10, {{coin, sold}});
    const ReportResult r = run_stock(NOW);
    // The daily instant has to undo the 10:00 sale, or starts from the empty count, and can do
    // neither.
    QVERIFY2(r.error.contains("Yeni Çeyrek"), qPrintable(r.error));
    QVERIFY(r.stock.data.isEmpty());
    // Instants after the item undo nothing of it; the count now is needed at every instant.
    const ReportResult after = run_stock(NOW, ReportsWorker::Range{NOW, NOW.addSecs(60)});
    // Both instants of the range come after the sale, so nothing is undone: the coin count is the
    // stored 3, and the necklace without a count gives 0 g.
    if (later_instants_work) {
        QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
        QCOMPARE(after.stock.s_end.value("Çeyrek"), 3);
        QCOMPARE(after.stock.bal_end, 0.0);
    } else {
        QVERIFY2(after.error.contains("Yeni Çeyrek"), qPrintable(after.error));
    }
}

// The one transaction is a sale, so the sales list has a line, the purchase list none, and the
// stock report sets a mode but no lines. A consumer can tell the parts apart by the type.
void TstReportWorker::each_type_fills_only_its_part() {
    OPEN_BACKEND(fx);
    const qint64 p = add_product(fx, "Kolye", "Kolye", 2.0, 1);
    add_sale(fx, "SALE", TODAY_10, {{p}});
    for (const ReportType type : {ReportType::Sales, ReportType::Purchase, ReportType::Stock}) {
        const ReportResult r =
            type == ReportType::Stock ? run_stock(NOW) : run_lines(type, DAY, DAY);
        QCOMPARE(r.type, type);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.lines.size(), type == ReportType::Sales ? 1 : 0);
        QCOMPARE(r.stock.mode.isEmpty(), type != ReportType::Stock);
    }
}

// Columns of an index in their order, read from the database's own catalogue.
static QStringList index_columns(const DbFixture& fx, const QString& table, const QString& index) {
    QStringList out;
    // SQLite index names are unique in the whole database, so the name alone is enough there;
    // MariaDB needs the schema and the table too. An index that does not exist gives an empty list
    // on both, which the callers use as the check for absence.
    const auto rows =
        fx.mysql ? fx.rows("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ? "
                           "ORDER BY SEQ_IN_INDEX",
                           {table, index})
                 : fx.rows("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index});
    for (const QVariantList& r : rows)
        out << r.value(0).toString();
    return out;
}

void TstReportWorker::report_indexes_also_on_existing_tables() {
    OPEN_BACKEND(fx);
    // The order of columns counts: shop and type are matched by equality and the date by a range,
    // so the date has to come last.
    const QStringList report_index = {"shop_id", "transaction_type", "date"};
    QCOMPARE(index_columns(fx, "sales", "ix_sales_shop_type_date"), report_index);
    // The sale comes first, as items are looked up by it; quantity, price and profit follow, the
    // values a report line shows.
    const QStringList item_index = {
        "sale_id",        "shop_id", "product_id", "quantity", "snapshot_price_per_unit",
        "profit_per_unit"};
    QCOMPARE(index_columns(fx, "sale_items", "ix_sale_items_sale_lines"), item_index);
    QVERIFY(index_columns(fx, "sale_items", "ix_sale_items_sale").isEmpty());
    if (!fx.mysql) // MariaDB indexes the foreign key itself
        QCOMPARE(index_columns(fx, "sale_items", "ix_sale_items_product_id"),
                 QStringList{"product_id"});
    // A database made before these indexes, with the narrower item index of an earlier
    // version, gets them at the next start and loses that one, its rows untouched.
    const qint64 p = add_product(fx, "Kolye", "Kolye", 2.0, 1);
    add_sale(fx, "SALE", TODAY_10, {{p}});
    // MariaDB wants the table named when an index is dropped, SQLite does not accept it.
    fx.raw_exec(fx.mysql ? "DROP INDEX ix_sales_shop_type_date ON sales"
                         : "DROP INDEX ix_sales_shop_type_date");
    fx.raw_exec("CREATE INDEX ix_sale_items_sale ON sale_items (sale_id, shop_id, product_id, "
                "quantity)");
    // Only now: MariaDB keeps one index on the items' sale for their foreign key.
    fx.raw_exec(fx.mysql ? "DROP INDEX ix_sale_items_sale_lines ON sale_items"
                         : "DROP INDEX ix_sale_items_sale_lines");
    // Makes sure the index is really gone; otherwise the checks after init_db would pass without
    // it having done anything.
    QVERIFY(index_columns(fx, "sales", "ix_sales_shop_type_date").isEmpty());
    schema::init_db();
    QCOMPARE(index_columns(fx, "sales", "ix_sales_shop_type_date"), report_index);
    QCOMPARE(index_columns(fx, "sale_items", "ix_sale_items_sale_lines"), item_index);
    QVERIFY(index_columns(fx, "sale_items", "ix_sale_items_sale").isEmpty());
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM sale_items").toInt(), 1);
    // And the next start finds nothing left to do.
    schema::init_db();
    QCOMPARE(index_columns(fx, "sale_items", "ix_sale_items_sale_lines"), item_index);
}

// The worker needs no window, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TstReportWorker)
#include "tst_report_worker.moc"
