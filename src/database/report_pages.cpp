#include "database/report_pages.h"

#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "models/product.h"
#include "models/sarrafiye_catalogue.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

namespace report_queries {

namespace {

// The end of the period, exclusive: `last` with its whole second.
QDateTime after_last(const QDateTime& last) {
    QDateTime t = last;
    t.setTime(QTime(last.time().hour(), last.time().minute(), last.time().second()));
    return t.addSecs(1);
}

QString type_text(TransactionMode mode, bool returns) {
    return returns ? return_type_text(mode) : transaction_mode_text(mode);
}

// The shop's products that satisfy `where`, by id, with what the reports show or sum. Weights
// and purities are DOUBLE on MariaDB, which the driver gives exactly; no text detour.
QHash<qint64, Product> products_by_id(Session& s, const QString& where = {},
                                      const QVariantList& binds = {}) {
    QHash<qint64, Product> out;
    for (Product& p : rows::read_all<Product>(shop_scope::select(
             s, QStringLiteral("products"),
             QStringLiteral("id, name, category, weight_gr, base_purity"), where, binds)))
        out.insert(p.id, std::move(p));
    return out;
}

constexpr qsizetype FEW_PRODUCTS = 200;

bool is_coin(const Product& p) {
    return p.category == QLatin1String(SARRAFIYE_CATEGORY);
}

struct PageRead {
    QVector<ReportLine> lines; // with product_id set, names not yet
    std::optional<ReportPageKey> last;
    bool full = false; // `limit` rows came: more may follow
};

PageRead read_items(Session& s, const QString& type, const QDateTime& first, const QDateTime& last,
                    const std::optional<ReportPageKey>& after, int limit) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    shop_scope::Query query{
        .table = QStringLiteral("sale_items"),
        .alias = QStringLiteral("i"),
        .columns = QStringLiteral("i.id AS item_id, i.sale_id AS sale_id, i.date AS sale_date, "
                                  "i.product_id AS product_id, i.quantity AS quantity, "
                                  "i.snapshot_price_per_unit AS price, "
                                  "i.profit_per_unit AS profit_unit"),
        .where = QStringLiteral("i.transaction_type = ? AND i.date >= ? AND i.date < ?"),
        .binds = {type, from_datetime(first, mysql), from_datetime(after_last(last), mysql)},
        // The index's own order, walked backwards: the first page reads 200 entries and no
        // more, whatever the period holds.
        .tail = QStringLiteral("ORDER BY i.date DESC, i.sale_id DESC, i.id DESC LIMIT ?"),
        .tail_binds = {limit}};
    if (after) {
        // The bound on the date alone keeps the read a range of the index; the rest drops the
        // lines of that same second already shown.
        query.where += QStringLiteral(" AND i.date <= ? AND (i.date < ? OR i.sale_id < ? OR "
                                      "(i.sale_id = ? AND i.id < ?))");
        query.binds << after->date << after->date << after->sale_id << after->sale_id
                    << after->item_id;
    }
    QSqlQuery q = shop_scope::select(s, query);
    const QSqlRecord r = q.record();
    const int item = r.indexOf(QStringLiteral("item_id")),
              sale = r.indexOf(QStringLiteral("sale_id")),
              date = r.indexOf(QStringLiteral("sale_date")),
              product = r.indexOf(QStringLiteral("product_id")),
              quantity = r.indexOf(QStringLiteral("quantity")),
              price = r.indexOf(QStringLiteral("price")),
              profit = r.indexOf(QStringLiteral("profit_unit"));
    PageRead out;
    int n = 0;
    while (q.next()) {
        ++n;
        ReportLine l;
        l.item_id = q.value(item).toLongLong();
        l.sale_id = q.value(sale).toLongLong();
        QVariant date_raw = q.value(date);
        if (date_raw.metaType() == QMetaType::fromType<QDateTime>()) {
            // MariaDB's driver gives the stored digits as a UTC time; the program's times are
            // local ones with those digits, made as every other read makes them (a page's
            // 200 dates cost nothing next to the read) and bound back as such.
            const QDateTime stored = date_raw.toDateTime();
            l.date = to_datetime(stored.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
            date_raw = from_datetime(l.date, mysql);
        } else {
            l.date = to_datetime(date_raw); // SQLite's text, kept to bind it back exactly
        }
        l.product_id = q.value(product).toLongLong();
        l.quantity = to_int(q.value(quantity));
        l.price = to_double(q.value(price));
        l.profit_unit = to_double(q.value(profit));
        out.last = ReportPageKey{date_raw, l.sale_id, l.item_id};
        out.lines.push_back(std::move(l));
    }
    out.full = n >= limit;
    return out;
}

} // namespace

ReportPage report_page(Session& s, TransactionMode mode, const QDateTime& first,
                       const QDateTime& last, bool returns,
                       const std::optional<ReportPageKey>& after, int limit) {
    limit = std::max(1, limit);
    ReportPage page;
    std::optional<ReportPageKey> from = after;
    // Again while every line of a full read was left out, so that a page is empty only at
    // the end.
    for (;;) {
        PageRead read = read_items(s, type_text(mode, returns), first, last, from, limit);
        QSet<qint64> ids;
        QVariantList binds;
        QStringList marks;
        for (const ReportLine& l : read.lines)
            if (!ids.contains(l.product_id)) {
                ids.insert(l.product_id);
                binds << l.product_id;
                marks << QStringLiteral("?");
            }
        // Read after the lines, so a piece made at the counter meanwhile is there with its
        // sale; only the page's own products.
        const QHash<qint64, Product> products =
            marks.isEmpty()
                ? QHash<qint64, Product>{}
                : products_by_id(s, QStringLiteral("id IN (%1)").arg(marks.join(QLatin1Char(','))),
                                 binds);
        for (ReportLine& l : read.lines) {
            const auto p = products.constFind(l.product_id);
            if (p == products.cend()) continue; // another shop's, or deleted
            l.product_name = p->name;
            l.category = p->category;
            l.weight_gr = p->weight_gr;
            l.is_return = returns;
            page.lines.push_back(std::move(l));
        }
        if (!read.full) {
            page.next.reset();
            return page;
        }
        page.next = read.last;
        if (!page.lines.isEmpty()) return page;
        from = read.last;
    }
}

ReportTotals report_totals(Session& s, TransactionMode mode, const QDateTime& first,
                           const QDateTime& last, bool returns) {
    using namespace sql_values;
    const bool mysql = s.is_mysql();
    // Summed per product over the index alone; the products' names, categories and weights
    // then come from one read of the shop's products rather than a lookup per line.
    shop_scope::Query query{
        .table = QStringLiteral("sale_items"),
        .alias = QStringLiteral("i"),
        // Whole numbers as such: MariaDB's SUM of integers would be a DECIMAL, read as text.
        .columns = QStringLiteral("i.product_id AS product_id, "
                                  "CAST(SUM(i.quantity) AS SIGNED INTEGER) AS pieces, "
                                  "SUM(i.snapshot_price_per_unit * i.quantity) AS turnover, "
                                  "SUM(i.profit_per_unit * i.quantity) AS profit, "
                                  "COUNT(*) AS n"),
        .where = QStringLiteral("i.transaction_type = ? AND i.date >= ? AND i.date < ?"),
        .binds = {type_text(mode, returns), from_datetime(first, mysql),
                  from_datetime(after_last(last), mysql)},
        // MariaDB would sort the groups for GROUP BY; their order does not matter here.
        .tail = QStringLiteral("GROUP BY i.product_id") +
                (mysql ? QStringLiteral(" ORDER BY NULL") : QString())};
    QSqlQuery q = shop_scope::select(s, query);
    const QSqlRecord r = q.record();
    const int product = r.indexOf(QStringLiteral("product_id")),
              pieces = r.indexOf(QStringLiteral("pieces")),
              turnover = r.indexOf(QStringLiteral("turnover")),
              profit = r.indexOf(QStringLiteral("profit")), n = r.indexOf(QStringLiteral("n"));
    struct Group {
        qint64 product_id;
        qint64 pieces;
        double turnover, profit;
        qint64 lines;
    };
    QVector<Group> groups;
    while (q.next())
        groups.push_back({q.value(product).toLongLong(), q.value(pieces).toLongLong(),
                          to_double(q.value(turnover)), to_double(q.value(profit)),
                          q.value(n).toLongLong()});
    q.finish();
    ReportTotals t;
    if (groups.isEmpty()) return t;
    // A few products (a period's returns, a quiet day) are read by id; many, with the shop's
    // whole list, which costs less than binding thousands of ids.
    QHash<qint64, Product> products;
    if (groups.size() <= FEW_PRODUCTS) {
        QVariantList ids;
        QStringList marks;
        for (const Group& g : groups) {
            ids << g.product_id;
            marks << QStringLiteral("?");
        }
        products =
            products_by_id(s, QStringLiteral("id IN (%1)").arg(marks.join(QLatin1Char(','))), ids);
    } else {
        products = products_by_id(s);
    }
    QMap<QString, qint64> tally;
    for (const Group& g : groups) {
        const auto p = products.constFind(g.product_id);
        if (p == products.cend()) continue; // another shop's, or deleted
        t.turnover += g.turnover;
        t.count += g.pieces;
        t.lines += g.lines;
        if (is_coin(*p)) {
            t.coins += g.turnover;
            tally[p->name] += g.pieces;
            continue;
        }
        t.profit += g.profit;
        if (p->category.isEmpty()) continue;
        t.grams += p->weight_gr * double(g.pieces);
        t.has_grams += p->weight_gr * p->base_purity * double(g.pieces);
    }
    for (auto it = tally.cbegin(); it != tally.cend(); ++it)
        t.tally.push_back({it.key(), it.value()});
    // QMap orders by UTF-16 units; the list is in code-point order.
    std::stable_sort(t.tally.begin(), t.tally.end(), [](const auto& a, const auto& b) {
        const auto ua = a.first.toUcs4(), ub = b.first.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    return t;
}

} // namespace report_queries
