/*
 * Records every stock change as a journal row and answers questions from those rows. Changes come
 * in two ways: record_changes_from_stock() lets SQL compare the updated products with their
 * earlier counts, while record_stock_changes() takes rows already worked out. Both then pass the
 * same changes to stock_day_totals, so the stock update, the journal and the totals belong in one
 * transaction of the caller. Opening rows skip that step because their change is 0. They and the
 * first counter rows fix where the journal begins, which last_sale_before_journal() works out for
 * the totals.
 */
#include "database/stock_journal.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "database/stock_day_totals.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <QMap>
#include <QSqlRecord>

namespace stock_journal {

namespace {

// Bound values per statement stay far below SQLite's and MySQL's limits.
constexpr qsizetype ROW_CHUNK = 60;
// Each product binds three values (id and old count in the CASE, id in the IN list) and the select
// list four more, so a full chunk binds 454.
constexpr qsizetype CHANGE_CHUNK = 150;

const QString TABLE = QStringLiteral("stock_journal");

// The shop id is bound first, then the values of `where` in their order. The condition is joined
// with a bare AND, so one containing OR needs its own brackets to stay within the shop.
QSqlQuery select_of_shop(Session& s, const QString& where, const QVariantList& binds) {
    QVariantList all = {s.shop_id()};
    all += binds;
    return s.exec(QStringLiteral("SELECT %1 FROM stock_journal WHERE shop_id = ?%2 ORDER BY id")
                      .arg(rows::select_list<StockJournalEntry>(),
                           where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
                  all);
}

// INSERT INTO stock_journal (columns) SELECT (what each takes) FROM `source` p WHERE (where),
// the columns in the mapping's order; `source` is the products table or a derived table of it.
QString insert_from_products(const QHash<QString, QString>& from_product, const QString& where,
                             const QString& source = QStringLiteral("products")) {
    const QStringList columns = rows::insert_columns<StockJournalEntry>();
    QStringList values;
    for (const QString& c : columns) {
        // Extra keys in the hash are ignored, but a mapped column without a value stops the write
        // here, before any SQL is sent.
        if (!from_product.contains(c))
            throw DatabaseError(QStringLiteral("stock_journal: no value for %1").arg(c));
        values << from_product.value(c);
    }
    // The four texts are filled in by one arg() call, so a percent sign inside one of them is not
    // taken for a place marker. Sorting by product id has the rows inserted in a predictable
    // order.
    return QStringLiteral("INSERT INTO stock_journal (%1) SELECT %2 FROM %3 p WHERE %4 "
                          "ORDER BY p.id")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), source, where);
}

} // namespace

// Call this after the stock update, in the same transaction: the change is the count in the table
// now minus the one in `before`. A product whose count did not move still gets a row with change
// 0, and one no longer in the table gets none.
void record_changes_from_stock(Session& s, const QMap<qint64, int>& before, const char* cause,
                               qint64 source_id) {
    if (before.isEmpty()) return;
    // The journal rows and the totals share this one moment, so a write around midnight cannot
    // fall on two different days.
    const QDateTime now = sql_values::now();
    const QVariant at = sql_values::from_datetime(now, s.is_mysql());
    const QVariant user =
        sql_values::text_or_null(s.user_login().isEmpty() ? QString() : s.user_login());
    QVector<qint64> ids = before.keys().toVector();
    for (qsizetype from = 0; from < ids.size(); from += CHANGE_CHUNK) {
        const QVector<qint64> part = ids.mid(from, CHANGE_CHUNK);
        QStringList cases, marks;
        QVariantList case_binds, in_binds;
        // The CASE pairs and the IN ids are collected apart because all the pairs come before the
        // ids in the statement text; they are appended in that order below.
        for (qint64 id : part) {
            cases << QStringLiteral("WHEN ? THEN ?");
            case_binds << id << before.value(id);
            marks << QStringLiteral("?");
            in_binds << id;
        }
        // The change as the stock now stands against the count read before it, worked out once
        // per product in a derived table: the count, the grams and the fine gold all take it,
        // and SQLite's driver pays for every bound value of a statement more than once.
        const QString changed =
            QStringLiteral("(SELECT q.*, COALESCE(q.stock_quantity, 0) - CASE q.id %1 END AS "
                           "stock_change FROM products q WHERE q.id IN (%2))")
                .arg(cases.join(QLatin1Char(' ')), marks.join(QStringLiteral(", ")));
        const QString change = QStringLiteral("p.stock_change");
        // With 10 pieces before and 7 now, the change is -3; at 4 g and a purity of 0.5 the row
        // gets -12 g raw and -6 g fine. The grams always carry the sign of the change.
        const QHash<QString, QString> from_product = {
            {QStringLiteral("shop_id"), QStringLiteral("p.shop_id")},
            {QStringLiteral("product_id"), QStringLiteral("p.id")},
            {QStringLiteral("product_name"), QStringLiteral("p.name")},
            {QStringLiteral("category"), QStringLiteral("p.category")},
            {QStringLiteral("quantity_change"), change},
            {QStringLiteral("resulting_quantity"), QStringLiteral("COALESCE(p.stock_quantity, 0)")},
            {QStringLiteral("grams"), change + QStringLiteral(" * COALESCE(p.weight_gr, 0)")},
            {QStringLiteral("has_grams"),
             change + QStringLiteral(" * COALESCE(p.weight_gr, 0) * COALESCE(p.base_purity, 0)")},
            {QStringLiteral("user_login"), QStringLiteral("?")},
            {QStringLiteral("created_at"), QStringLiteral("?")},
            {QStringLiteral("cause"), QStringLiteral("?")},
            {QStringLiteral("source_id"), QStringLiteral("?")},
        };
        // The ? of the select list come in the mapping's column order, then the derived table's.
        QVariantList binds;
        // Has to match the entries given as "?" above: another one there needs a branch here, or
        // the later values shift by one place.
        for (const QString& c : rows::insert_columns<StockJournalEntry>()) {
            if (c == QLatin1String("user_login"))
                binds << user;
            else if (c == QLatin1String("created_at"))
                binds << at;
            else if (c == QLatin1String("cause"))
                binds << QString::fromLatin1(cause);
            else if (c == QLatin1String("source_id"))
                binds << source_id;
        }
        binds << case_binds << in_binds;
        // The derived table already holds only this chunk's products, so the outer condition lets
        // every row through.
        s.exec(insert_from_products(from_product, QStringLiteral("1 = 1"), changed), binds);
    }
    // Runs once for the whole map, after the last chunk. It reads the products again, so their
    // stock must not change between the inserts and this call.
    stock_day_totals::add_changes_of_products(s, now.date(), before);
}

// The grams follow the sign of quantity_change: -2 pieces of 3.5 g give -7 g, and at a purity of
// 0.5 -3.5 g fine. Login and time stay unset here; record_stock_changes() fills them in.
StockJournalEntry entry_of(const Product& product, int quantity_change, int resulting_quantity,
                           const char* cause, qint64 source_id) {
    StockJournalEntry e;
    e.shop_id = product.shop_id;
    e.product_id = product.id;
    e.product_name = product.name;
    e.category = product.category;
    e.quantity_change = quantity_change;
    e.resulting_quantity = resulting_quantity;
    e.grams = quantity_change * product.weight_gr;
    e.has_grams = e.grams * product.base_purity;
    e.cause = QString::fromLatin1(cause);
    e.source_id = source_id;
    return e;
}

void record_stock_change(Session& s, const Product& product, int quantity_change,
                         int resulting_quantity, const char* cause, qint64 source_id) {
    // A named vector, because record_stock_changes() edits its rows in place and takes them by
    // non-const reference.
    QVector<StockJournalEntry> one = {
        entry_of(product, quantity_change, resulting_quantity, cause, source_id)};
    record_stock_changes(s, one);
}

void record_stock_changes(Session& s, QVector<StockJournalEntry>& entries) {
    // One moment for the whole write, so its rows sort together however long it took.
    const QDateTime at = sql_values::now();
    for (StockJournalEntry& e : entries) {
        // A login or time the caller has set is kept; only missing ones are filled. The caller
        // sees these edits, the shortened name included, in its own vector.
        if (e.user_login.isNull() && !s.user_login().isEmpty()) e.user_login = s.user_login();
        if (!e.created_at.isValid()) e.created_at = at;
        // A name longer than the journal keeps would refuse the change it records.
        e.product_name.truncate(200);
    }
    for (qsizetype from = 0; from < entries.size(); from += ROW_CHUNK) {
        // mid() copies the rows, so whatever the insert may set in them does not reach `entries`.
        QVector<StockJournalEntry> part = entries.mid(from, ROW_CHUNK);
        shop_scope::insert_row_batch(s, part);
    }
    // Must come after the loop that fills created_at, since the totals take each row's day from
    // it.
    stock_day_totals::add_entries(s, entries);
}

// Gives each product without any journal row, of every shop, a starting row: change 0 and the
// stock as it stands. Running it again adds rows only for products that still have none.
int add_opening_rows(Session& s) {
    const bool mysql = s.is_mysql();
    Transaction t(s);
    // The highest sale id so far, over all shops, or 0 without sales. Stored as source_id of the
    // opening rows, it marks the sales made before the journal began.
    QSqlQuery max_sale = s.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM sales"));
    const qint64 sales_before = max_sale.next() ? max_sale.value(0).toLongLong() : 0;
    // A products table of an older program may lack a column: it reads as NULL here.
    const QSqlRecord present =
        s.exec(QStringLiteral("SELECT * FROM products WHERE 1 = 0")).record();
    // `absent` is SQL text, not a value: with "NULL" a missing stock_quantity becomes
    // COALESCE(NULL, 0), so the opening count is 0.
    const auto column = [&present](const char* name, const char* absent) {
        return present.indexOf(QLatin1String(name)) >= 0
                   ? QStringLiteral("p.") + QLatin1String(name)
                   : QString::fromLatin1(absent);
    };
    // What each journal column takes from the product; the order is the mapping's.
    const QHash<QString, QString> from_product = {
        {QStringLiteral("shop_id"), QStringLiteral("p.shop_id")},
        {QStringLiteral("product_id"), QStringLiteral("p.id")},
        {QStringLiteral("product_name"), QStringLiteral("p.name")},
        {QStringLiteral("category"), column("category", "NULL")},
        {QStringLiteral("quantity_change"), QStringLiteral("0")},
        {QStringLiteral("resulting_quantity"),
         QStringLiteral("COALESCE(%1, 0)").arg(column("stock_quantity", "NULL"))},
        {QStringLiteral("grams"), QStringLiteral("0")},
        {QStringLiteral("has_grams"), QStringLiteral("0")},
        {QStringLiteral("user_login"), QStringLiteral("NULL")},
        {QStringLiteral("created_at"), QStringLiteral("?")},
        {QStringLiteral("cause"), QStringLiteral("?")},
        {QStringLiteral("source_id"), QStringLiteral("?")},
    };
    // The three values must stand in the order in which the mapping lists created_at, cause and
    // source_id, as they fill the "?" of the select list.
    QSqlQuery q = s.exec(
        insert_from_products(from_product, QStringLiteral("NOT EXISTS (SELECT 1 FROM "
                                                          "stock_journal j WHERE j.product_id = "
                                                          "p.id)")),
        {sql_values::from_datetime(sql_values::now(), mysql),
         QString::fromLatin1(stock_journal_cause::OPENING), sales_before});
    const int added = q.numRowsAffected();
    t.commit();
    return added;
}

QVector<StockJournalEntry> entries_of_shop(Session& s) {
    return rows::read_all<StockJournalEntry>(select_of_shop(s, {}, {}));
}

// The shop condition applies as well, so a product journaled only under another shop gives an
// empty list.
QVector<StockJournalEntry> entries_of_product(Session& s, qint64 product_id) {
    return rows::read_all<StockJournalEntry>(
        select_of_shop(s, QStringLiteral("product_id = ?"), {product_id}));
}

// Takes the smallest of up to three candidates, so that no sale is counted both from its items and
// from the journal. Gives nullopt when the shop has none of these rows.
std::optional<qint64> last_sale_before_journal(Session& s) {
    std::optional<qint64> out;
    QSqlQuery opening = s.exec(QStringLiteral("SELECT MIN(source_id) FROM stock_journal WHERE "
                                              "shop_id = ? AND cause = ?"),
                               {s.shop_id(), QString::fromLatin1(stock_journal_cause::OPENING)});
    // MIN over no rows still returns one row, holding NULL, so next() alone does not show that an
    // opening row exists. Later opening rows of new products carry higher ids, and MIN passes them
    // over.
    if (opening.next() && !opening.value(0).isNull()) out = opening.value(0).toLongLong();
    // A journal begun on a database without products starts with its first counter row.
    for (const char* cause : {stock_journal_cause::SALE, stock_journal_cause::PURCHASE}) {
        QSqlQuery first = s.exec(QStringLiteral("SELECT MIN(source_id) FROM stock_journal WHERE "
                                                "shop_id = ? AND cause = ?"),
                                 {s.shop_id(), QString::fromLatin1(cause)});
        if (first.next() && !first.value(0).isNull()) {
            // The first journaled sale is itself in the journal, so the boundary lies one below
            // it: with opening rows at 20 and a first purchase at 18 the result is 17.
            const qint64 before = first.value(0).toLongLong() - 1;
            if (!out || before < *out) out = before;
        }
    }
    return out;
}

void add_changes_after(Session& s, const QDateTime& t, StockMovements& into) {
    // An invalid end time leaves the range open.
    add_changes_between(s, t, QDateTime(), into);
}

// Both ends are exclusive: a change stamped exactly `t` or `until` is not counted.
void add_changes_between(Session& s, const QDateTime& t, const QDateTime& until,
                         StockMovements& into) {
    const bool mysql = s.is_mysql();
    // Gives NULL for everything that is not a coin, so worked pieces and rows without a category
    // share one group. The `worked` condition then keeps the latter out of the grams.
    const QString coin = QStringLiteral("CASE WHEN j.category = '%1' THEN j.product_name END")
                             .arg(SARRAFIYE_CATEGORY);
    const QString worked =
        QStringLiteral("j.category IS NOT NULL AND j.category <> '%1'").arg(SARRAFIYE_CATEGORY);
    QVariantList binds = {s.shop_id(), sql_values::from_datetime(t, mysql)};
    // The bound value and its "?" in the query hang on the same isValid() test and must stay
    // paired.
    if (until.isValid()) binds << sql_values::from_datetime(until, mysql);
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT %1 AS coin, SUM(CASE WHEN %2 THEN j.grams ELSE 0 END) AS grams, "
                       "SUM(CASE WHEN %2 THEN COALESCE(j.has_grams, j.grams * %4) ELSE 0 END) "
                       "AS has_grams, "
                       "CAST(SUM(j.quantity_change) AS SIGNED INTEGER) AS pieces "
                       "FROM stock_journal j LEFT JOIN products p ON p.id = j.product_id "
                       "WHERE j.shop_id = ? AND j.created_at > ?%3 GROUP BY %1")
            .arg(coin, worked,
                 until.isValid() ? QStringLiteral(" AND j.created_at < ?") : QString(),
                 stock_day_totals::product_column(s, QStringLiteral("p"), "base_purity")),
        binds);
    QMap<QString, int> coins;
    while (q.next()) {
        // Added for every group without a test, since the CASE in the query already gives coin
        // groups 0 grams.
        into.journal_gr += sql_values::to_double(q.value(1));
        into.journal_has += sql_values::to_double(q.value(2));
        // Only coins are counted by piece; the NULL group contributes its grams alone.
        if (!q.value(0).isNull())
            coins[sql_values::to_text(q.value(0))] += sql_values::to_int(q.value(3));
    }
    // Appends to `into` without clearing it, and the grams above add up likewise. A second call on
    // the same object lists a coin twice, and a coin whose changes cancel out is still listed with
    // 0.
    for (auto i = coins.cbegin(); i != coins.cend(); ++i)
        into.coins_journal.push_back({i.key(), i.value()});
}

} // namespace stock_journal
