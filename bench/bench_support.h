#pragma once

// Data generation shared by velmora_gen and the benchmarks: fresh scratch databases (an
// SQLite file or a new MariaDB database) filled with shops, products, coins, sales with items
// and customers with transactions, by bulk inserts in one transaction.
//
//   const QString url = bench_support::create_scratch_database("sqlite", ctx.work_dir, {}, "x");
//   bench_support::GenOptions o;  o.shops = 1;  o.products_per_shop = 50;
//   bench_support::generate_data(url, o);      // leaves db_manager open on url
//   ...
//   bench_support::drop_scratch_database(url);

#include "database/customer_search_keys.h"
#include "database/db_connection.h"
#include "database/db_url.h"
#include "database/init_db.h"
#include "demo_values.h"
#include "models/sarrafiye_catalogue.h"
#include "models/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <optional>
#include <vector>

namespace bench_support {

// With the defaults only products are made: 5 shops of 2000 pieces and 11 coins give 10,055 rows.
// Sales and customers stay out until their counts are set.
struct GenOptions {
    int shops = 5;
    int products_per_shop = 2000;
    int coins = 11; // coin products per shop, cycling through the catalogue
    int sales = 0;  // in all, spread over the shops
    int items_per_sale = 3;
    int customers = 0; // in all, spread over the shops
    int transactions_per_customer = 0;
    quint32 seed = 1;
    int days = 365; // sales and transactions are spread over this many days back
};

// Counts are the rows handed to the inserts, and products includes the coins. The time runs from
// opening the database to the commit.
struct GenStats {
    qint64 products = 0, sales = 0, items = 0, customers = 0, transactions = 0;
    double ms = 0;
};

// Median wall time of f over `runs` runs, after one warm-up run.
template <typename F> double median_ms(F&& f, int runs = 30) {
    // The first call pays for cold caches and one-time set-up, so it is not timed.
    f();
    std::vector<double> ms;
    // At least one run is needed, as the median is read from the list by index.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // For 30 runs this is index 15, the upper of the two middle values.
    return ms[ms.size() / 2];
}

namespace detail {

// Runs one server-level statement (no database selected) on the MariaDB of `url`.
inline QString server_exec(const QString& url, const QString& sql) {
    // Returns the error text, which is empty on success. A connection of its own is used because
    // db_manager's may not be open yet, or may be open on the very database to be dropped.
    const DbUrl u = DbUrl::parse(url);
    // Qt keeps connections by name, and adding one under a name in use would replace the older
    // one. The random number avoids that.
    const QString name =
        QStringLiteral("bench_admin_%1").arg(QRandomGenerator::global()->generate());
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(u.host);
        db.setPort(u.port);
        db.setUserName(u.user);
        db.setPassword(u.password);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;") +
                             u.tls_connect_options());
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql)) error = q.lastError().text();
        }
        db.close();
    }
    // Qt wants no connection or query object left when a connection is removed, so the block above
    // ends their lives first.
    QSqlDatabase::removeDatabase(name);
    return error;
}

// Database names cannot be bound as values and are pasted into the SQL, so only ASCII letters,
// digits and the underscore pass. "bench_stock_4711" is accepted; "bench-stock" and an empty name
// are not.
inline bool plain_name(const QString& name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
    return true;
}

// Multi-row INSERT of `rows` (each as many values as columns), in chunks. Full chunks reuse
// one prepared statement: preparing a 900-value statement for every chunk costs more than
// running it.
inline void bulk_insert(Session& s, const QString& table, const QStringList& columns,
                        const QVector<QVariantList>& rows) {
    // MariaDB takes far more values to a statement (65,535); past a few thousand the
    // statement's own cost no longer shows. Qt's SQLite driver looks up each value's name by
    // walking all of the statement's, which costs the square of their number: short ones.
    const int per_statement = std::max(1, (s.is_mysql() ? 4000 : 400) / int(columns.size()));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const auto statement = [&](qsizetype n) {
        QStringList groups;
        for (qsizetype r = 0; r < n; ++r)
            groups << one;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(table, columns.join(QStringLiteral(", ")), groups.join(QLatin1Char(',')));
    };
    std::optional<QSqlQuery> full;
    for (qsizetype start = 0; start < rows.size(); start += per_statement) {
        const qsizetype end = std::min<qsizetype>(rows.size(), start + per_statement);
        if (end - start < per_statement) {
            QVariantList binds;
            for (qsizetype r = start; r < end; ++r)
                binds += rows[r];
            s.exec(statement(end - start), binds);
            continue;
        }
        if (!full) {
            full.emplace(s.connection());
            if (!full->prepare(statement(per_statement)))
                throw DatabaseError::from_sql_error(full->lastError(), s.is_mysql());
        }
        int at = 0;
        for (qsizetype r = start; r < end; ++r)
            for (const QVariant& v : rows[r])
                full->bindValue(at++, v);
        if (!full->exec()) throw DatabaseError::from_sql_error(full->lastError(), s.is_mysql());
    }
}

// A Turkish first name and surname, as a shop's customer list holds them.
inline QString customer_name(QRandomGenerator& rng) {
    // Sixteen first names and sixteen surnames give 256 pairs, so a longer customer list repeats
    // full names.
    static const QStringList FIRST = {
        QStringLiteral("Ayşe"),    QStringLiteral("Mehmet"), QStringLiteral("Fatma"),
        QStringLiteral("Ahmet"),   QStringLiteral("Emine"),  QStringLiteral("Mustafa"),
        QStringLiteral("Hülya"),   QStringLiteral("Ilgın"),  QStringLiteral("Çiçek"),
        QStringLiteral("İbrahim"), QStringLiteral("Şükrü"),  QStringLiteral("Gülşen"),
        QStringLiteral("Oğuz"),    QStringLiteral("Zeynep"), QStringLiteral("Burak"),
        QStringLiteral("Elif")};
    static const QStringList LAST = {
        QStringLiteral("Yılmaz"),  QStringLiteral("Kaya"),    QStringLiteral("Demir"),
        QStringLiteral("Şahin"),   QStringLiteral("Çelik"),   QStringLiteral("Yıldız"),
        QStringLiteral("Aydın"),   QStringLiteral("Öztürk"),  QStringLiteral("Arslan"),
        QStringLiteral("Doğan"),   QStringLiteral("Koç"),     QStringLiteral("Kurt"),
        QStringLiteral("Özdemir"), QStringLiteral("Ağaoğlu"), QStringLiteral("Işık"),
        QStringLiteral("Tekin")};
    return FIRST[rng.bounded(int(FIRST.size()))] + QLatin1Char(' ') +
           LAST[rng.bounded(int(LAST.size()))];
}

// The id after the highest of `table`.
inline qint64 next_id(Session& s, const QString& table) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(table));
    return q.next() ? q.value(0).toLongLong() + 1 : 1;
}

// Gives each backend a creation or booking time in its own form. 09:07:03.250 becomes a date-time
// value cut to 09:07:03 on MariaDB, and on SQLite a text ending in 09:07:03.250000, with six
// decimals that sort correctly as text.
inline QVariant stamp(const QDateTime& when, bool mysql) {
    if (mysql)
        return QDateTime(when.date(),
                         QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

} // namespace detail

// A fresh, empty database: backend "sqlite" makes FILE tag.db in work_dir; "mariadb" makes a
// new utf8mb4 database on the server of mysql_server_url. Returns its URL (empty on failure,
// with the reason on stderr).
inline QString create_scratch_database(const QString& backend, const QString& work_dir,
                                       const QString& mysql_server_url, const QString& tag) {
    if (backend == QLatin1String("sqlite")) {
        const QString file = QDir(work_dir).absoluteFilePath(tag + QStringLiteral(".db"));
        QFile::remove(file);
        return QStringLiteral("sqlite:///") + file;
    }
    const QString name = QStringLiteral("%1_%2").arg(tag).arg(QCoreApplication::applicationPid());
    if (!detail::plain_name(name)) return {};
    const QString error = detail::server_exec(
        mysql_server_url,
        QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4").arg(name));
    if (!error.isEmpty()) {
        fprintf(stderr, "cannot create database %s: %s\n", qPrintable(name), qPrintable(error));
        return {};
    }
    QString base = mysql_server_url;
    // The server's options ("?tls=off", a CA) stay with the new database's URL.
    const qsizetype question = base.indexOf(QLatin1Char('?'));
    const QString options = question >= 0 ? base.mid(question) : QString();
    if (question >= 0) base.truncate(question);
    const qsizetype at = base.lastIndexOf(QLatin1Char('@'));
    const qsizetype slash =
        base.indexOf(QLatin1Char('/'), at < 0 ? base.indexOf(QLatin1String("://")) + 3 : at);
    if (slash >= 0) base.truncate(slash);
    return base + QLatin1Char('/') + name + options;
}

inline void drop_scratch_database(const QString& url) {
    if (url.startsWith(QLatin1String("sqlite:///"))) {
        // The prefix has ten characters, so this gives back the absolute path that
        // create_scratch_database put behind it.
        const QString file = url.mid(10);
        // In write-ahead mode SQLite keeps two side files next to the database. Removing a file
        // that does not exist does nothing.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        return;
    }
    const QString name = DbUrl::parse(url).database;
    // The name comes out of a URL and goes into a DROP, so it is checked again here. A server
    // error is not passed on.
    if (detail::plain_name(name))
        detail::server_exec(url, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
}

// Opens url through db_manager, creates the tables and fills them. Product ids of shop k
// (1-based) are contiguous in insertion order. db_manager stays open on url.
// Sales (with their items) and customers (with their transactions) per transaction.
constexpr int SALES_PER_CHUNK = 20000;
constexpr int CUSTOMERS_PER_CHUNK = 20000;

// The settings of a bulk fill, for its lifetime: the indexes over the history that a fill in
// random date order would update at random go, and are built once from the filled tables at
// restore(), which is far cheaper; SQLite writes without waiting for the disk (a fill that
// fails is made again) and keeps more pages in memory; MariaDB skips the foreign-key checks
// of rows whose keys the generator itself just wrote.
class FillIndexes {
public:
    explicit FillIndexes(Session& s) : s_(s) {
        const schema::Dialect dialect =
            s.is_mysql() ? schema::Dialect::Mysql : schema::Dialect::Sqlite;
        for (const schema::TableDefinition& t : schema::tables(dialect))
            if (t.name == QLatin1String("sales") || t.name == QLatin1String("sale_items"))
                tables_ << t;
        if (s.is_mysql()) {
            s.exec(QStringLiteral("SET SESSION foreign_key_checks = 0"));
            s.exec(QStringLiteral("SET SESSION unique_checks = 0"));
        } else {
            // Put back as they were: the benchmarks go on with this connection.
            for (const char* pragma : {"synchronous", "cache_size"}) {
                QSqlQuery q = s.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
                if (q.next())
                    pragmas_ << QStringLiteral("PRAGMA %1 = %2")
                                    .arg(QLatin1String(pragma), q.value(0).toString());
            }
            s.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            s.exec(QStringLiteral("PRAGMA cache_size = -262144"));
        }
        for (const char* index : {"ix_sale_items_shop_type_date", "ix_sale_items_sale_lines",
                                  "ix_sales_shop_type_date"}) {
            const QString table =
                QString::fromLatin1(index).startsWith(QLatin1String("ix_sale_items"))
                    ? QStringLiteral("sale_items")
                    : QStringLiteral("sales");
            try {
                s.exec(s.is_mysql()
                           ? QStringLiteral("DROP INDEX %1 ON %2").arg(QLatin1String(index), table)
                           : QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index)));
            } catch (const DatabaseError&) {
                // MariaDB keeps an index that a foreign key needs: it stays during the fill.
            }
        }
    }
    FillIndexes(const FillIndexes&) = delete;
    FillIndexes& operator=(const FillIndexes&) = delete;
    ~FillIndexes() {
        try {
            restore();
        } catch (const DatabaseError&) {
        }
    }

    void restore() {
        if (done_) return;
        done_ = true;
        for (const schema::TableDefinition& t : tables_) {
            for (const QString& index : t.index_sql)
                s_.exec(index);
            for (const QString& index : t.ensured_index_sql)
                s_.exec(index);
        }
        if (s_.is_mysql()) {
            s_.exec(QStringLiteral("SET SESSION foreign_key_checks = 1"));
            s_.exec(QStringLiteral("SET SESSION unique_checks = 1"));
        } else {
            // No ANALYZE: a shop's file has no statistics either, and the figures are for it.
            for (const QString& pragma : pragmas_)
                s_.exec(pragma);
        }
    }

private:
    Session& s_;
    QVector<schema::TableDefinition> tables_;
    QStringList pragmas_;
    bool done_ = false;
};

inline GenStats generate_data(const QString& url, const GenOptions& o) {
    QElapsedTimer timer;
    timer.start();
    db_manager.init_db(url);
    schema::init_db();
    Session& s = db_manager.get_session();
    const bool mysql = s.is_mysql();
    QRandomGenerator rng(o.seed);
    GenStats st;
    const QDateTime now = QDateTime::currentDateTime();

    Transaction t(s);
    const QStringList product_columns = {
        QStringLiteral("shop_id"),      QStringLiteral("barcode"),
        QStringLiteral("name"),         QStringLiteral("category"),
        QStringLiteral("weight_gr"),    QStringLiteral("base_purity"),
        QStringLiteral("labor_milyem"), QStringLiteral("stock_quantity"),
        QStringLiteral("created_at")};
    QVector<QVariantList> rows;
    // What a sale line needs of its product to be priced as the counter prices it.
    struct Piece {
        double weight, purity, labor;
        QString rate_key;   // a coin's; empty for a worked piece
        bool scrap = false; // bought back to be melted, never sold
    };
    QVector<QVector<Piece>> pieces(o.shops + 1);
    for (int shop = 1; shop <= o.shops; ++shop) {
        QHash<QString, int> next_number; // per prefix, as the stock entry draws them
        for (int i = 0; i < o.products_per_shop; ++i) {
            const demo_values::CategoryProfile& c = demo_values::draw_profile(rng);
            const double purity = c.purities[rng.bounded(int(c.purities.size()))];
            const bool bar = c.category == QLatin1String("Has Altın");
            const double weight =
                bar ? demo_values::bar_weight(rng)
                    : demo_values::round_to(c.min_gr + rng.bounded(c.max_gr - c.min_gr), 0.01);
            const double labor = demo_values::round_to(
                c.min_labor + rng.bounded(c.max_labor - c.min_labor + 1e-9), 0.005);
            const QString style = c.styles[rng.bounded(int(c.styles.size()))];
            const QString name = bar ? QStringLiteral("%1 %2 %3 gr")
                                           .arg(demo_values::carat_text(purity), style)
                                           .arg(weight, 0, 'g', 4)
                                     : demo_values::carat_text(purity) + QLatin1Char(' ') + style;
            const QString prefix = stock_rules::barcode_prefix(c.category);
            const int number = 10000 + next_number[prefix]++;
            const int stock = bar ? 1 + int(rng.bounded(10))
                                  : (rng.bounded(5) == 0 ? 0 : 1 + int(rng.bounded(3)));
            rows.push_back({shop, demo_values::barcode(c.category, number), name, c.category,
                            weight, purity, labor, stock,
                            detail::stamp(now.addSecs(-qint64(rng.bounded(86400 * 365))), mysql)});
            pieces[shop].push_back(
                {weight, purity, labor, {}, c.category == QLatin1String("Hurda Altın")});
        }
        const auto& catalogue = SARRAFIYE_CATALOGUE();
        for (int i = 0; i < o.coins; ++i) {
            const SarrafiyeCoin& coin = catalogue[i % catalogue.size()];
            const double weight = demo_values::coin_weight(coin.rate_key);
            rows.push_back(
                {shop,
                 i < catalogue.size() ? coin.fixed_code : QStringLiteral("SAR-%1").arg(1000 + i),
                 coin.name, QString::fromUtf8(SARRAFIYE_CATEGORY), weight, 0.916, 0.0,
                 10 + int(rng.bounded(70)), detail::stamp(now, mysql)});
            pieces[shop].push_back({weight, 0.916, 0.0, coin.rate_key});
        }
    }
    detail::bulk_insert(s, QStringLiteral("products"), product_columns, rows);
    st.products = rows.size();

    // Ids back per shop, for sale items within their shop.
    QVector<QVector<qint64>> product_ids(o.shops + 1);
    {
        QSqlQuery q = s.exec(QStringLiteral("SELECT id, shop_id FROM products ORDER BY id"));
        while (q.next()) {
            const int shop = q.value(1).toInt();
            if (shop >= 1 && shop <= o.shops) product_ids[shop] << q.value(0).toLongLong();
        }
    }

    // Products are in; the history goes in a chunk per transaction, so that neither this
    // process nor the server's undo log holds all of it at once.
    t.commit();
    FillIndexes fill_indexes(s);
    if (o.sales > 0 && o.shops > 0) {
        struct Line {
            qint64 product_id;
            double unit;
            double profit;
            int quantity;
        };
        // Ids are given here, so that items name their sale without reading ids back.
        qint64 next_sale = detail::next_id(s, QStringLiteral("sales"));
        const QStringList sale_columns = {
            QStringLiteral("id"), QStringLiteral("shop_id"), QStringLiteral("transaction_type"),
            QStringLiteral("date"), QStringLiteral("total_amount_tl")};
        const QStringList item_columns = {
            QStringLiteral("shop_id"),          QStringLiteral("sale_id"),
            QStringLiteral("product_id"),       QStringLiteral("snapshot_price_per_unit"),
            QStringLiteral("profit_per_unit"),  QStringLiteral("quantity"),
            QStringLiteral("transaction_type"), QStringLiteral("date")};
        QVector<QVariantList> sale_rows, item_rows;
        QVector<Line> lines;
        for (int from = 0; from < o.sales; from += SALES_PER_CHUNK) {
            const int to = std::min(o.sales, from + SALES_PER_CHUNK);
            sale_rows.clear();
            item_rows.clear();
            for (int i = from; i < to; ++i) {
                const int shop = 1 + i % o.shops;
                const auto& ids = product_ids[shop];
                const bool purchase = rng.bounded(5) == 0;
                const double days_back = rng.bounded(86400.0 * std::max(1, o.days)) / 86400.0;
                double total = 0;
                lines.clear();
                for (int k = 0; k < o.items_per_sale && !ids.isEmpty(); ++k) {
                    int index = int(rng.bounded(int(ids.size())));
                    // Scrap is only bought; a sale takes another piece when one turns up.
                    for (int tries = 0; !purchase && tries < 4 && pieces[shop].value(index).scrap;
                         ++tries)
                        index = int(rng.bounded(int(ids.size())));
                    const Piece& piece = pieces[shop].value(index, Piece{1.0, 0.916, 0.0, {}});
                    Line l{ids[index], 0.0, 0.0, 1 + (rng.bounded(8) == 0 ? 1 : 0)};
                    if (!piece.rate_key.isEmpty()) {
                        // A coin by the piece, at the coin's rate of the day.
                        const double mid = demo_values::has_sell_at(days_back) / 1.002 *
                                           demo_values::coin_factor(piece.rate_key);
                        l.unit = demo_values::round_to(mid * (purchase ? 0.992 : 1.008), 0.01);
                    } else if (purchase) {
                        // Bought back at its fine gold, without labour.
                        l.unit = demo_values::round_to(
                            piece.weight * piece.purity * demo_values::has_buy_at(days_back), 0.01);
                    } else {
                        const double has = demo_values::has_sell_at(days_back);
                        l.unit = demo_values::round_to(
                            piece.weight * (piece.purity + piece.labor) * has, 0.01);
                        l.profit = demo_values::round_to(piece.weight * piece.labor * has, 0.01);
                    }
                    total += l.unit * l.quantity;
                    lines << l;
                }
                const qint64 sale_id = next_sale++;
                const QString type = purchase ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
                const QVariant date =
                    detail::stamp(now.addSecs(-qint64(days_back * 86400.0)), mysql);
                sale_rows.push_back(
                    {sale_id, shop, type, date, demo_values::round_to(total, 0.01)});
                // The items carry their sale's type and date, as the checkout writes them.
                for (const Line& l : lines)
                    item_rows.push_back(
                        {shop, sale_id, l.product_id, l.unit, l.profit, l.quantity, type, date});
            }
            Transaction chunk(s);
            detail::bulk_insert(s, QStringLiteral("sales"), sale_columns, sale_rows);
            detail::bulk_insert(s, QStringLiteral("sale_items"), item_columns, item_rows);
            chunk.commit();
            st.sales += sale_rows.size();
            st.items += item_rows.size();
        }
    }

    if (o.customers > 0 && o.shops > 0) {
        static const QStringList UNITS = {QStringLiteral("TL"), QStringLiteral("HAS"),
                                          QStringLiteral("CEYREK_YENI"), QStringLiteral("USD")};
        // Notes as the counter writes them, for lira and dollars and for gold and coins.
        static const QStringList MONEY_DEBT = {QStringLiteral("Veresiye satış"),
                                               QStringLiteral("Bilezik alımı, kalanı borç")};
        static const QStringList DOLLAR_DEBT = {QStringLiteral("Döviz borcu")};
        static const QStringList GOLD_DEBT = {QStringLiteral("Emanet altın"),
                                              QStringLiteral("Altın borcu")};
        static const QStringList MONEY_PAYMENT = {
            QStringLiteral("Nakit ödeme"), QStringLiteral("Havale"), QStringLiteral("Kısmi ödeme")};
        static const QStringList GOLD_PAYMENT = {QStringLiteral("Altın ile ödeme"),
                                                 QStringLiteral("Emanet iadesi")};
        static const QStringList PHONE_PREFIXES = {QStringLiteral("0532"), QStringLiteral("0533"),
                                                   QStringLiteral("0542"), QStringLiteral("0505"),
                                                   QStringLiteral("0555"), QStringLiteral("0544")};
        const QStringList customer_columns = {QStringLiteral("id"),
                                              QStringLiteral("shop_id"),
                                              QStringLiteral("full_name"),
                                              QStringLiteral("phone"),
                                              QStringLiteral("current_balance"),
                                              QStringLiteral("created_at")};
        const QStringList entry_columns = {QStringLiteral("shop_id"),
                                           QStringLiteral("customer_id"),
                                           QStringLiteral("transaction_type"),
                                           QStringLiteral("amount"),
                                           QStringLiteral("currency"),
                                           QStringLiteral("description"),
                                           QStringLiteral("date")};
        qint64 next_customer = detail::next_id(s, QStringLiteral("customers"));
        QVector<QVariantList> customer_rows, entry_rows;
        for (int from = 0; from < o.customers; from += CUSTOMERS_PER_CHUNK) {
            const int to = std::min(o.customers, from + CUSTOMERS_PER_CHUNK);
            customer_rows.clear();
            entry_rows.clear();
            for (int i = from; i < to; ++i) {
                const qint64 customer_id = next_customer++;
                const int shop = 1 + i % o.shops;
                // A customer's account is opened by a debt; payments never take more than is
                // owed in their unit, so every balance is one a real account could show.
                QHash<QString, double> owed;
                QDateTime when = now.addSecs(-qint64(rng.bounded(86400 * 365)));
                for (int k = 0; k < o.transactions_per_customer; ++k) {
                    const QString unit = UNITS[rng.bounded(int(UNITS.size()))];
                    const double amount = demo_values::account_amount(rng, unit);
                    const bool debt = owed.value(unit) <= 0.0 || rng.bounded(3) == 0;
                    const double booked = debt ? amount : std::min(amount, owed.value(unit));
                    owed[unit] += debt ? booked : -booked;
                    const bool money = unit == QLatin1String("TL") || unit == QLatin1String("USD");
                    const QStringList& notes =
                        debt ? (unit == QLatin1String("USD") ? DOLLAR_DEBT
                                                             : (money ? MONEY_DEBT : GOLD_DEBT))
                             : (money ? MONEY_PAYMENT : GOLD_PAYMENT);
                    entry_rows.push_back({shop, customer_id,
                                          debt ? QStringLiteral("DEBT") : QStringLiteral("PAYMENT"),
                                          booked, unit, notes[rng.bounded(int(notes.size()))],
                                          detail::stamp(when, mysql)});
                    when = std::min(now, when.addSecs(qint64(rng.bounded(86400 * 30))));
                }
                const double balance =
                    demo_values::round_to(owed.value(QStringLiteral("TL")), 0.01);
                customer_rows.push_back(
                    {customer_id, shop, detail::customer_name(rng),
                     PHONE_PREFIXES[i % PHONE_PREFIXES.size()] +
                         QStringLiteral("%1").arg(1000000 + (i * 7919) % 9000000, 7, 10,
                                                  QLatin1Char('0')),
                     balance, detail::stamp(now, mysql)});
            }
            Transaction chunk(s);
            detail::bulk_insert(s, QStringLiteral("customers"), customer_columns, customer_rows);
            detail::bulk_insert(s, QStringLiteral("customer_transactions"), entry_columns,
                                entry_rows);
            chunk.commit();
            st.customers += customer_rows.size();
            st.transactions += entry_rows.size();
        }
        Transaction keys(s);
        customer_search_keys::refresh(s);
        keys.commit();
    }
    fill_indexes.restore();
    st.ms = double(timer.nsecsElapsed()) / 1e6;
    return st;
}

// Convenience for other benchmarks: a fresh database of `backend` with n products in shop 1
// (and coins none), db_manager open on it. Returns the URL; drop it with drop_scratch_database.
inline QString fresh_database_with_products(const QString& backend, const QString& work_dir,
                                            const QString& mysql_server_url, const QString& tag,
                                            int n_products) {
    const QString url = create_scratch_database(backend, work_dir, mysql_server_url, tag);
    // No database was made, so there is nothing to fill or to drop.
    if (url.isEmpty()) return {};
    GenOptions o;
    o.shops = 1;
    o.products_per_shop = n_products;
    // The default would add eleven coins, and the caller asked for exactly n_products rows.
    o.coins = 0;
    generate_data(url, o);
    return url;
}

} // namespace bench_support
