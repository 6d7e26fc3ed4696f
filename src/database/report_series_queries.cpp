/*
 * Works out one value per day for a period: the money sold and bought, and the weight and fine
 * gold held in stock. Both functions let SQL sum by day and place each row by its distance from
 * `first`, so index 0 is the first day. Money is added up directly, whereas stock starts from the
 * present holdings and is carried backwards by undoing later changes. Those changes come from the
 * stock journal and, for sales it does not cover, from the sale items; last_sale_before_journal
 * draws the line between them, so that no sale counts twice.
 */
#include "database/report_series_queries.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "database/stock_journal.h"
#include "models/product.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <QSqlRecord>

namespace report_series_queries {

namespace {

// The local date of a stored date-time, as "YYYY-MM-DD" text on both backends: SQLite keeps
// the wall-clock text itself, MariaDB a DATETIME in local time.
QString day_of(const QString& column, bool mysql) {
    // The column goes into the SQL as it stands, so pass only names written in the code. On SQLite
    // "2024-03-05 14:20:00" gives "2024-03-05".
    return mysql ? QStringLiteral("CAST(DATE(%1) AS CHAR)").arg(column)
                 : QStringLiteral("substr(%1, 1, 10)").arg(column);
}

// Days from `first` to a "YYYY-MM-DD" text; -1 for text that is no date.
qint64 days_from(const QDate& first, const QVariant& day) {
    // From 2024-03-01, the text "2024-03-04" gives 3. A day before `first` is negative as well, so
    // callers drop everything below 0 without telling the two cases apart.
    const QDate d = QDate::fromString(sql_values::to_text(day).left(10), Qt::ISODate);
    return d.isValid() ? first.daysTo(d) : -1;
}

// Serves as an inclusive lower bound, or, taken for the day after the last, as an exclusive upper
// one.
QVariant midnight(const QDate& d, bool mysql) {
    return sql_values::from_datetime(QDateTime(d, QTime(0, 0)), mysql);
}

const QVector<shop_scope::Join>& items_join() {
    static const QVector<shop_scope::Join> joins = {
        {QStringLiteral("sale_items"), QStringLiteral("i"), QStringLiteral("i.sale_id = s.id")}};
    return joins;
}

// A null category is not worked, an empty one is. The SQL conditions in stock_by_day draw the same
// line and must change together with this, or the changes undone there would not match the
// holdings counted here.
bool is_worked(const QString& category) {
    return !category.isNull() && category != QLatin1String(SARRAFIYE_CATEGORY);
}

} // namespace

MoneyByDay money_by_day(Session& s, const QDate& first, const QDate& last) {
    using namespace sql_values;
    MoneyByDay out;
    out.first = first;
    // An invalid or reversed period returns before the series are filled.
    if (!first.isValid() || !last.isValid() || last < first) return out;
    // Both ends count: 1 to 3 March is 3 days.
    const qsizetype days = first.daysTo(last) + 1;
    // A day without sales gives no row in the grouped result, so its 0 has to be there beforehand.
    out.sales.fill(0.0, days);
    out.purchases.fill(0.0, days);
    const bool mysql = s.is_mysql();
    const QString day = day_of(QStringLiteral("s.date"), mysql);
    shop_scope::Query query{
        .table = QStringLiteral("sales"),
        .alias = QStringLiteral("s"),
        .columns = QStringLiteral("%1 AS day, s.transaction_type AS type, %2 AS amount")
                       .arg(day, as_text(QStringLiteral("SUM(i.snapshot_price_per_unit * "
                                                        "i.quantity)"),
                                         mysql)),
        .joins = items_join(),
        .where = QStringLiteral("s.transaction_type IN (?, ?, ?, ?) AND s.date >= ? AND "
                                "s.date < ?"),
        .binds = {transaction_mode_text(TransactionMode::Sale),
                  return_type_text(TransactionMode::Sale),
                  transaction_mode_text(TransactionMode::Purchase),
                  return_type_text(TransactionMode::Purchase), midnight(first, mysql),
                  midnight(last.addDays(1), mysql)},
        .tail = QStringLiteral("GROUP BY %1, s.transaction_type").arg(day)};
    QSqlQuery q = shop_scope::select(s, query);
    while (q.next()) {
        const qint64 k = days_from(first, q.value(0));
        // Keeps a day that cannot be read, or lies outside the period, from indexing past the
        // series.
        if (k < 0 || k >= days) continue;
        const QString type = to_text(q.value(1));
        const double amount = to_double(q.value(2));
        // A return is taken off the series of its mode on the day of the return, not of the sale:
        // 1000 sold on Monday and 300 returned on Tuesday give 1000 and -300. A type that is
        // neither is ignored.
        if (const auto sold = transaction_mode_from_text(type))
            (*sold == TransactionMode::Sale ? out.sales : out.purchases)[k] += amount;
        else if (const auto returned = returned_mode_from_text(type))
            (*returned == TransactionMode::Sale ? out.sales : out.purchases)[k] -= amount;
    }
    return out;
}

StockByDay stock_by_day(Session& s, const QDate& first, const QDate& last) {
    using namespace sql_values;
    StockByDay out;
    out.first = first;
    if (!first.isValid() || !last.isValid() || last < first) return out;
    const qsizetype days = first.daysTo(last) + 1;
    const bool mysql = s.is_mysql();

    // Today's holdings, and each product's weight and purity for the changes below.
    QHash<qint64, Product> products;
    double grams = 0.0, has = 0.0;
    {
        const QString columns = QStringLiteral("id, category, %1 AS weight_gr, %2 AS base_purity, "
                                               "stock_quantity")
                                    .arg(as_text(QStringLiteral("weight_gr"), mysql),
                                         as_text(QStringLiteral("base_purity"), mysql));
        // Coins are left out of the sums but still go into the hash. The sums come before the
        // insert, which moves the product away.
        for (Product& p :
             rows::read_all<Product>(shop_scope::select(s, QStringLiteral("products"), columns))) {
            if (is_worked(p.category)) {
                grams += p.weight_gr * p.stock_quantity;
                has += p.weight_gr * p.base_purity * p.stock_quantity;
            }
            products.insert(p.id, std::move(p));
        }
    }

    // What each day after `first` added to the worked pieces; the last slot takes every day
    // after `last`, whose changes are undone as a whole.
    QVector<double> gram_change(days + 1, 0.0), has_change(days + 1, 0.0);
    // With 1 to 3 March as the period, 2 March gives 1, 3 March 2 and 10 March 3. The first day
    // gives -1: its closing stock is the earliest value wanted, so its own changes are never
    // undone.
    const auto slot = [&](const QVariant& day) -> qsizetype {
        const qint64 k = days_from(first, day);
        return k < 1 ? -1 : std::min<qint64>(k, days);
    };
    const QVariant from = midnight(first.addDays(1), mysql);
    const double default_purity = Product{}.base_purity;

    // The journal keeps the grams of each change; their fine gold is the product's.
    const QString journal_day = day_of(QStringLiteral("created_at"), mysql);
    // This query does not pass through shop_scope, so it has to name the shop itself. It groups by
    // product as well as by day because the purity is looked up per product.
    QSqlQuery journal =
        s.exec(QStringLiteral("SELECT %1 AS day, product_id, %2 AS grams FROM stock_journal "
                              "WHERE shop_id = ? AND created_at >= ? AND category IS NOT NULL "
                              "AND category <> '%3' GROUP BY %1, product_id")
                   .arg(journal_day, as_text(QStringLiteral("SUM(grams)"), mysql),
                        QLatin1String(SARRAFIYE_CATEGORY)),
               {s.shop_id(), from});
    while (journal.next()) {
        const qsizetype k = slot(journal.value(0));
        if (k < 0) continue;
        const auto p = products.constFind(journal.value(1).toLongLong());
        const double g = to_double(journal.value(2));
        gram_change[k] += g;
        // A product deleted since has no purity to read, so the default of a new Product stands
        // in; its grams still come from the journal.
        has_change[k] += g * (p == products.cend() ? default_purity : p->base_purity);
    }

    // The sales and buy-backs the journal does not cover, through the products as they are
    // now, like the stock report; summed per day in SQL, so a year of items comes back as a
    // row per day and type.
    const std::optional<qint64> last_sale = stock_journal::last_sale_before_journal(s);
    // No value means no upper bound on the sale id, 0 means there is nothing to read here, and any
    // higher id limits the read to sales up to it.
    if (!last_sale || *last_sale > 0) {
        const QString day = day_of(QStringLiteral("s.date"), mysql);
        // A copy, since items_join is shared with money_by_day, which needs no products.
        QVector<shop_scope::Join> joins = items_join();
        joins.push_back({QStringLiteral("products"), QStringLiteral("p"),
                         QStringLiteral("p.id = i.product_id")});
        shop_scope::Query query{
            .table = QStringLiteral("sales"),
            .alias = QStringLiteral("s"),
            .columns =
                QStringLiteral("%1 AS day, s.transaction_type AS type, %2 AS grams, %3 AS has")
                    .arg(day,
                         as_text(QStringLiteral("SUM(COALESCE(p.weight_gr, 0) * i.quantity)"),
                                 mysql),
                         as_text(QStringLiteral("SUM(COALESCE(p.weight_gr, 0) * "
                                                "COALESCE(p.base_purity, 0) * i.quantity)"),
                                 mysql)),
            .joins = joins,
            // As in the stock report: without the hint SQLite walks all of the shop's items.
            .where = QStringLiteral("%1 AND s.transaction_type IN (?, ?) AND p.category IS NOT "
                                    "NULL AND p.category <> ?")
                         .arg(mysql ? QStringLiteral("s.date >= ?")
                                    : QStringLiteral("likelihood(s.date >= ?, 0.05)")) +
                     (last_sale ? QStringLiteral(" AND s.id <= ?") : QString()),
            .binds = {from, transaction_mode_text(TransactionMode::Sale),
                      transaction_mode_text(TransactionMode::Purchase),
                      QString::fromLatin1(SARRAFIYE_CATEGORY)},
            .tail = QStringLiteral("GROUP BY %1, s.transaction_type").arg(day)};
        // The id's question mark stands last in the condition, so its value is appended after the
        // others.
        if (last_sale) query.binds << *last_sale;
        QSqlQuery q = shop_scope::select(s, query);
        while (q.next()) {
            const qsizetype k = slot(q.value(0));
            if (k < 0) continue;
            // A sale took weight out of the stock and a buy-back brought it in.
            const double sign =
                transaction_mode_from_text(to_text(q.value(1))) == TransactionMode::Sale ? -1.0
                                                                                         : 1.0;
            gram_change[k] += sign * to_double(q.value(2));
            has_change[k] += sign * to_double(q.value(3));
        }
    }

    out.grams.resize(days);
    out.has_grams.resize(days);
    // Runs from the last day to the first, since each day's closing stock is the next day's less
    // what that next day added. With 100 g today and changes of 4, -10 and 5 in slots 1 to 3, the
    // three days close at 101, 105 and 95 g.
    for (qsizetype k = days - 1; k >= 0; --k) {
        grams -= gram_change[k + 1];
        has -= has_change[k + 1];
        out.grams[k] = grams;
        out.has_grams[k] = has;
    }
    return out;
}

} // namespace report_series_queries
