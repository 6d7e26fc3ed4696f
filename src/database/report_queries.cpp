#include "database/report_queries.h"

#include "database/sql_values.h"
#include "models/sale.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <algorithm>

namespace report_queries {

namespace {

// The group of a product in the stock report: its name for a coin, NULL for a worked piece.
const QString COIN_GROUP =
    QStringLiteral("CASE WHEN p.category = '%1' THEN p.name END").arg(SARRAFIYE_CATEGORY);

} // namespace

QVector<ReportLine> report_lines(Session& s, const QString& transaction_type,
                                 const QDateTime& first, const QDateTime& last, int shop_id) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    QDateTime after_last = last;
    after_last.setTime(QTime(last.time().hour(), last.time().minute(), last.time().second()));
    after_last = after_last.addSecs(1);
    QSqlQuery q = s.exec(
        QStringLiteral(
            "SELECT s.date, p.name, p.category, p.weight_gr, i.quantity, "
            "i.snapshot_price_per_unit, i.profit_per_unit "
            "FROM sale_items i JOIN sales s ON s.id = i.sale_id JOIN products p ON p.id = "
            "i.product_id "
            "WHERE s.shop_id = ? AND s.transaction_type = ? AND s.date >= ? AND s.date < ? "
            "AND i.shop_id = ? ORDER BY s.date DESC, i.id DESC"),
        {shop_id, transaction_type, from_datetime(first, mysql), from_datetime(after_last, mysql),
         db_manager.current_shop_id()});
    QVector<ReportLine> out;
    while (q.next()) {
        ReportLine l;
        l.date = to_datetime(q.value(0));
        l.product_name = to_text(q.value(1));
        l.category = to_text(q.value(2));
        l.weight_gr = to_double(q.value(3));
        l.quantity = to_int(q.value(4));
        l.price = to_double(q.value(5));
        l.profit_unit = to_double(q.value(6));
        out.push_back(std::move(l));
    }
    return out;
}

StockHoldings stock_holdings(Session& s, int shop_id) {
    using namespace sql_values;
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT %1, SUM(COALESCE(p.weight_gr, 0) * COALESCE(p.stock_quantity, 0)), "
                       "SUM(COALESCE(p.stock_quantity, 0)) FROM products p "
                       "WHERE p.shop_id = ? AND p.category IS NOT NULL GROUP BY %1")
            .arg(COIN_GROUP),
        {shop_id});
    StockHoldings h;
    while (q.next()) {
        if (q.value(0).isNull())
            h.grams += to_double(q.value(1));
        else
            h.coins.push_back({to_text(q.value(0)), to_int(q.value(2))});
    }
    return h;
}

QVector<StockMovements> movements_after(Session& s, const QVector<QDateTime>& instants,
                                        int shop_id) {
    using namespace sql_values;
    QVector<StockMovements> out(instants.size());
    if (instants.isEmpty()) return out;
    const bool mysql = s.is_mysql();
    const QDateTime earliest = *std::min_element(instants.begin(), instants.end());

    // One column triple per instant: grams, pieces, and items without a quantity.
    QStringList sums;
    QVariantList binds;
    for (const QDateTime& t : instants) {
        sums << QStringLiteral("SUM(CASE WHEN s.date > ? THEN p.weight_gr * i.quantity END)")
             << QStringLiteral("SUM(CASE WHEN s.date > ? THEN i.quantity END)")
             << QStringLiteral(
                    "SUM(CASE WHEN s.date > ? AND i.quantity IS NULL THEN 1 ELSE 0 END)");
        const QVariant bound = from_datetime(t, mysql);
        binds << bound << bound << bound;
    }
    binds << shop_id << QString::fromLatin1(TRANSACTION_SALE)
          << QString::fromLatin1(TRANSACTION_PURCHASE) << from_datetime(earliest, mysql)
          << db_manager.current_shop_id();
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT s.transaction_type, %1, %2 "
                       "FROM sales s JOIN sale_items i ON i.sale_id = s.id "
                       "JOIN products p ON p.id = i.product_id "
                       "WHERE s.shop_id = ? AND s.transaction_type IN (?, ?) AND s.date > ? "
                       "AND p.shop_id = ? AND p.category IS NOT NULL "
                       "GROUP BY s.transaction_type, %1")
            .arg(COIN_GROUP, sums.join(QStringLiteral(", "))),
        binds);
    while (q.next()) {
        const bool sale = q.value(0).toString() == QLatin1String(TRANSACTION_SALE);
        const bool coin = !q.value(1).isNull();
        const QString name = to_text(q.value(1));
        for (qsizetype k = 0; k < instants.size(); ++k) {
            const int col = 2 + 3 * int(k);
            StockMovements& m = out[k];
            if (!coin) {
                (sale ? m.sold_gr : m.purchased_gr) += to_double(q.value(col));
                continue;
            }
            if (to_int(q.value(col + 2)) > 0)
                throw DatabaseError(
                    QStringLiteral("Sarrafiye kaleminde adet boş: %1").arg(name));
            if (q.value(col + 1).isNull()) continue; // nothing of this coin after this instant
            (sale ? m.coins_sold : m.coins_purchased).push_back({name, to_int(q.value(col + 1))});
        }
    }
    return out;
}

} // namespace report_queries
