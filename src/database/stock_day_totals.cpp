/*
 * Keeps a running table of signed stock changes per shop, day and group, so that a report can add
 * up a few rows per day. Changes are first summed in memory or by SQL, then upserted, which adds
 * to whatever a row already holds; nothing here overwrites a total. A group is spread over several
 * slot rows that totals_after() adds together again. One extra row per shop, with empty day and
 * coin in slot 0, marks the last sale already added. Because writes add up, a full refill is
 * correct only on an empty table, as rebuild() arranges.
 */
#include "database/stock_day_totals.h"

#include "database/row_io.h"
#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "database/stock_journal.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"

#include <QRandomGenerator>
#include <QSqlRecord>
#include <tuple>

namespace stock_day_totals {

namespace {

// 100 rows of seven values bind 700 values in one statement.
constexpr qsizetype ROW_CHUNK = 100;

// This order is shared by the binds in add_rows() and the SELECT list in add_whole_journal();
// change all three together.
const QString COLUMNS = QStringLiteral("shop_id, day, coin, slot, pieces, grams, has_grams");

// The parts a day's group is spread over (see StockDayTotal::slot).
constexpr int SLOTS = 8;

// Every change adds itself to its day's row; the first one of a day makes it.
QString upsert_tail(bool mysql) {
    // The bare names are the stored values, VALUES() and excluded the incoming ones: a row holding
    // 5 pieces that receives -2 ends at 3. Both forms need a unique key over shop, day, coin and
    // slot, or a second change would not find its row.
    return mysql ? QStringLiteral(" ON DUPLICATE KEY UPDATE pieces = pieces + VALUES(pieces), "
                                  "grams = grams + VALUES(grams), "
                                  "has_grams = has_grams + VALUES(has_grams)")
                 : QStringLiteral(" ON CONFLICT (shop_id, day, coin, slot) DO UPDATE SET "
                                  "pieces = pieces + excluded.pieces, "
                                  "grams = grams + excluded.grams, "
                                  "has_grams = has_grams + excluded.has_grams");
}

// The day key of a stored date or time column, as day_key() gives it.
QString day_of(const QString& column, bool mysql) {
    return mysql ? QStringLiteral("CAST(DATE(%1) AS CHAR)").arg(column)
                 : QStringLiteral("substr(%1, 1, 10)").arg(column);
}

// The report's group of a product: its name for a coin, "" for a worked piece.
QString group_of(const QString& category, const QString& name) {
    // The cut to 200 characters mirrors left(200) in add_entries() and add_changes_of_products(),
    // so a long coin name lands in the same group by either route. A NULL category would fall into
    // ELSE, so the callers filter it out in their WHERE.
    return QStringLiteral("CASE WHEN %1 = '%2' THEN SUBSTR(%3, 1, 200) ELSE '' END")
        .arg(category, QLatin1String(SARRAFIYE_CATEGORY), name);
}

using Key = std::tuple<int, QString, QString>; // shop, day, group

// Signed: stock going out is negative. The zero defaults let sums[key] start a new group, and let
// an empty Sums create a row without changing an existing one.
struct Sums {
    qint64 pieces = 0;
    double grams = 0.0;
    double has_grams = 0.0;
};

// In key order, so that two writers take the rows' locks in the same order; into part `slot`
// of each group, or one chosen at random for the whole write when it is negative.
void add_rows(Session& s, const QMap<Key, Sums>& sums, int slot = -1) {
    // One draw from 0 to 7 serves the whole write. Writers at the same moment then mostly touch
    // different rows of a busy group instead of waiting for each other.
    if (slot < 0) slot = int(QRandomGenerator::global()->bounded(SLOTS));
    const QList<Key> keys = sums.keys();
    // 250 keys go out as 100, 100 and 50 rows; an empty map sends no statement.
    for (qsizetype from = 0; from < keys.size(); from += ROW_CHUNK) {
        QStringList marks;
        QVariantList binds;
        for (const Key& k : keys.mid(from, ROW_CHUNK)) {
            const Sums& v = sums[k];
            marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
            binds << std::get<0>(k) << std::get<1>(k) << std::get<2>(k) << slot << v.pieces
                  << v.grams << v.has_grams;
        }
        s.exec(QStringLiteral("INSERT INTO stock_day_totals (%1) VALUES %2")
                       .arg(COLUMNS, marks.join(QStringLiteral(", "))) +
                   upsert_tail(s.is_mysql()),
               binds);
    }
}

} // namespace

// Year first and zero-padded, so comparing the texts compares the days, which totals_after()
// relies on. An invalid date gives an empty text, the key of the mark row, so callers must pass a
// valid day.
QString day_key(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

void add_entries(Session& s, const QVector<StockJournalEntry>& entries) {
    QMap<Key, Sums> sums;
    for (const StockJournalEntry& e : entries) {
        // Opening rows of the journal carry a change of 0 and would only add empty rows here.
        if (e.category.isNull() || e.quantity_change == 0) continue;
        const QString coin = e.category == QLatin1String(SARRAFIYE_CATEGORY)
                                 ? e.product_name.left(200)
                                 : QString(QLatin1String(""));
        // Entries of the same shop, day and group collapse into one row: changes of +3 and -1 are
        // written as +2.
        Sums& v = sums[{e.shop_id, day_key(e.created_at.date()), coin}];
        v.pieces += e.quantity_change;
        v.grams += e.grams;
        v.has_grams += e.has_grams;
    }
    add_rows(s, sums);
}

void add_changes_of_products(Session& s, const QDate& day, const QMap<qint64, int>& before) {
    // Without products the IN list below would be empty, which is not valid SQL everywhere.
    if (before.isEmpty()) return;
    // A plain read of the locked rows and the sums here: cheaper than a grouped
    // INSERT ... SELECT, which SQLite plans as a sort over its CASE per row.
    QStringList marks;
    QVariantList ids;
    for (auto i = before.cbegin(); i != before.cend(); ++i) {
        marks << QStringLiteral("?");
        ids << i.key();
    }
    // The columns are read by position below, so their order matters.
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, shop_id, category, name, "
                                        "COALESCE(stock_quantity, 0), COALESCE(weight_gr, 0), "
                                        "COALESCE(base_purity, 0) FROM products WHERE id IN (%1)")
                             .arg(marks.join(QStringLiteral(", "))),
                         ids);
    const QString key = day_key(day);
    QMap<Key, Sums> sums;
    while (q.next()) {
        if (q.value(2).isNull()) continue;
        // New count minus old: 5 before and 3 now gives -2. At 7 g and a purity of 0.5 that adds
        // -14 g raw and -7 g fine.
        const int change = q.value(4).toInt() - before.value(q.value(0).toLongLong());
        if (change == 0) continue;
        const QString category = sql_values::to_text(q.value(2));
        const QString coin = category == QLatin1String(SARRAFIYE_CATEGORY)
                                 ? sql_values::to_text(q.value(3)).left(200)
                                 : QString(QLatin1String(""));
        Sums& v = sums[{q.value(1).toInt(), key, coin}];
        const double grams = change * sql_values::to_double(q.value(5));
        v.pieces += change;
        v.grams += grams;
        v.has_grams += grams * sql_values::to_double(q.value(6));
    }
    // Lets go of the read before the totals are written on the same session.
    q = QSqlQuery();
    add_rows(s, sums);
}

// Adds to what is there, so a second run on a filled table would count every change twice. The
// LEFT JOIN keeps journal rows whose product is gone; their fine gold reads as 0 if the row has
// none of its own. The WHERE also lets SQLite tell the ON CONFLICT that follows from a join's ON.
void add_whole_journal(Session& s) {
    const bool mysql = s.is_mysql();
    const QString purity = product_column(s, QStringLiteral("p"), "base_purity");
    const QString day = day_of(QStringLiteral("j.created_at"), mysql);
    const QString group = group_of(QStringLiteral("j.category"), QStringLiteral("j.product_name"));
    // Rows older than the fine-gold column take the purity their product has now.
    s.exec(QStringLiteral("INSERT INTO stock_day_totals (%1) SELECT j.shop_id, %2, %3, 0, "
                          "SUM(j.quantity_change), SUM(COALESCE(j.grams, 0)), "
                          "SUM(COALESCE(j.has_grams, COALESCE(j.grams, 0) * %4)) "
                          "FROM stock_journal j LEFT JOIN products p ON p.id = j.product_id "
                          "WHERE j.category IS NOT NULL AND j.created_at IS NOT NULL AND "
                          "j.quantity_change <> 0 GROUP BY j.shop_id, %2, %3")
                   .arg(COLUMNS, day, group, purity) +
               upsert_tail(mysql),
           {});
}

std::optional<qint64> sales_covered(Session& s) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT pieces FROM stock_day_totals WHERE shop_id = ? "
                                        "AND day = '' AND coin = ''"),
                         {s.shop_id()});
    // A mark of 0 means no sale was added: add_sales_before_journal() commits the mark row even
    // when it finds nothing to do.
    if (!q.next() || q.value(0).toLongLong() <= 0) return std::nullopt;
    return q.value(0).toLongLong();
}

void add_sales_before_journal(Session& s) {
    const bool mysql = s.is_mysql();
    // The mark and the sums it stands for are written in one transaction; apart, a failure between
    // them could lose sales or add them twice.
    Transaction t(s);
    // The mark row first, locked, so that two counters starting together add the items once.
    add_rows(s, {{{s.shop_id(), QString(QLatin1String("")), QString(QLatin1String(""))}, {}}}, 0);
    // On MySQL the locking read waits for another writer and sees the mark it committed, not an
    // older snapshot.
    QSqlQuery mark = s.exec(QStringLiteral("SELECT pieces FROM stock_day_totals WHERE shop_id = ? "
                                           "AND day = '' AND coin = ''") +
                                (mysql ? QStringLiteral(" FOR UPDATE") : QString()),
                            {s.shop_id()});
    const qint64 covered = mark.next() ? mark.value(0).toLongLong() : 0;
    mark = QSqlQuery();
    const std::optional<qint64> last = stock_journal::last_sale_before_journal(s);
    // Only sales above the mark and up to the last one before the journal are added; with both at
    // 40 there is nothing left.
    if (!last || *last <= covered) {
        t.commit();
        return;
    }
    using namespace sql_values;
    // Sale items are weighed with the weight and purity their product has now.
    const QString weight = product_column(s, QStringLiteral("p"), "weight_gr");
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        .columns = QStringLiteral("%1 AS day, %2 AS coin, s.transaction_type AS type, "
                                  "CAST(SUM(i.quantity) AS SIGNED INTEGER) AS pieces, "
                                  "SUM(i.quantity * %3) AS grams, "
                                  "SUM(i.quantity * %3 * %4) AS has_grams, "
                                  "COUNT(*) - COUNT(i.quantity) AS missing")
                       .arg(day_of(QStringLiteral("s.date"), mysql),
                            group_of(QStringLiteral("p.category"), QStringLiteral("p.name")),
                            weight, product_column(s, QStringLiteral("p"), "base_purity")),
        .joins = {{QStringLiteral("sale_items"), QStringLiteral("i"),
                   QStringLiteral("i.sale_id = s.id")},
                  {QStringLiteral("products"), QStringLiteral("p"),
                   QStringLiteral("p.id = i.product_id")}},
        .where = QStringLiteral("s.id > ? AND s.id <= ? AND s.date IS NOT NULL AND "
                                "s.transaction_type IN (?, ?) AND p.category IS NOT NULL"),
        .binds = {covered, *last, transaction_mode_text(TransactionMode::Sale),
                  transaction_mode_text(TransactionMode::Purchase)},
        .tail = QStringLiteral("GROUP BY 1, 2, 3")};
    QSqlQuery q = shop_scope::select(s, query);
    QMap<Key, Sums> sums;
    while (q.next()) {
        // Only coins stop the run. SUM skips a worked piece without a quantity, so it adds nothing
        // and the loop goes on.
        const QString coin = to_text(q.value(1));
        // A coin item without a quantity leaves the count unknown: the report reads the items.
        if (!coin.isEmpty() && to_int(q.value(6)) > 0) return;
        // The WHERE admits two types, so whatever is not a sale is a purchase. Three sold and five
        // bought of one coin on one day meet in the same key as +2.
        const int sign =
            transaction_mode_from_text(q.value(2).toString()) == TransactionMode::Sale ? -1 : 1;
        Sums& v = sums[{s.shop_id(), to_text(q.value(0)), coin}];
        v.pieces += sign * q.value(3).toLongLong();
        v.grams += sign * to_double(q.value(4));
        v.has_grams += sign * to_double(q.value(5));
    }
    q = QSqlQuery();
    // The mark moves to the last sale added.
    sums[{s.shop_id(), QString(QLatin1String("")), QString(QLatin1String(""))}].pieces +=
        *last - covered;
    // The upsert adds, so the mark row gets the difference: from 40 to 55 it receives 15. Slot 0
    // is fixed because sales_covered() reads a single mark row.
    add_rows(s, sums, 0);
    t.commit();
}

void rebuild(Session& s) {
    Transaction t(s);
    // This removes the mark rows too, so the sales before the journal are counted again from the
    // first. Unlike TRUNCATE, DELETE does not commit by itself on MySQL.
    s.exec(QStringLiteral("DELETE FROM stock_day_totals"));
    add_whole_journal(s);
    add_sales_before_journal(s);
    t.commit();
}

// The query returns no rows, but its record still names the table's columns. Each call runs it
// again, so fetch the text once per statement, not per row.
QString product_column(Session& s, const QString& alias, const char* column) {
    const bool present = s.exec(QStringLiteral("SELECT * FROM products WHERE 1 = 0"))
                             .record()
                             .indexOf(QLatin1String(column)) >= 0;
    if (!present) return QStringLiteral("0");
    return QStringLiteral("COALESCE(%1%2, 0)")
        .arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'), QLatin1String(column));
}

QVector<StockDayTotal> totals_after(Session& s, const QDate& day) {
    // The parts of each day's group added up; whole numbers as such (MariaDB's SUM gives a
    // DECIMAL).
    const QString pieces = s.is_mysql() ? QStringLiteral("CAST(SUM(pieces) AS SIGNED INTEGER)")
                                        : QStringLiteral("SUM(pieces)");
    // The mark row stays out because its empty day sorts before every date. MIN(id) and slot 0 are
    // placeholders, as a merged row has no single id or slot. Coins within a day come in no fixed
    // order.
    return rows::read_all<StockDayTotal>(
        s.exec(QStringLiteral("SELECT MIN(id) AS id, shop_id, day, coin, 0 AS slot, %1 AS pieces, "
                              "SUM(grams) AS grams, SUM(has_grams) AS has_grams "
                              "FROM stock_day_totals WHERE shop_id = ? AND day > ? "
                              "GROUP BY shop_id, day, coin ORDER BY day")
                   .arg(pieces),
               {s.shop_id(), day_key(day)}));
}

} // namespace stock_day_totals
