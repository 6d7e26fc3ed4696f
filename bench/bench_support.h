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
#include "models/sarrafiye_catalogue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

struct GenStats {
    qint64 products = 0, sales = 0, items = 0, customers = 0, transactions = 0;
    double ms = 0;
};

// Median wall time of f over `runs` runs, after one warm-up run.
template <typename F> double median_ms(F&& f, int runs = 30) {
    f();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

namespace detail {

// Runs one server-level statement (no database selected) on the MariaDB of `url`.
inline QString server_exec(const QString& url, const QString& sql) {
    const DbUrl u = DbUrl::parse(url);
    const QString name =
        QStringLiteral("bench_admin_%1").arg(QRandomGenerator::global()->generate());
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(u.host);
        db.setPort(u.port);
        db.setUserName(u.user);
        db.setPassword(u.password);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql)) error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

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
    const int per_statement = std::max(1, 900 / int(columns.size()));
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
    const qsizetype at = base.lastIndexOf(QLatin1Char('@'));
    const qsizetype slash =
        base.indexOf(QLatin1Char('/'), at < 0 ? base.indexOf(QLatin1String("://")) + 3 : at);
    if (slash >= 0) base.truncate(slash);
    return base + QLatin1Char('/') + name;
}

inline void drop_scratch_database(const QString& url) {
    if (url.startsWith(QLatin1String("sqlite:///"))) {
        const QString file = url.mid(10);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        return;
    }
    const QString name = DbUrl::parse(url).database;
    if (detail::plain_name(name))
        detail::server_exec(url, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
}

// Opens url through db_manager, creates the tables and fills them. Product ids of shop k
// (1-based) are contiguous in insertion order. db_manager stays open on url.
inline GenStats generate_data(const QString& url, const GenOptions& o) {
    QElapsedTimer timer;
    timer.start();
    db_manager.init_db(url);
    schema::init_db();
    Session& s = db_manager.get_session();
    const bool mysql = s.is_mysql();
    QRandomGenerator rng(o.seed);
    GenStats st;
    static const QStringList CATEGORIES = {
        QStringLiteral("Bilezik"),   QStringLiteral("Yüzük"),       QStringLiteral("Kolye"),
        QStringLiteral("Küpe"),      QStringLiteral("Zincir"),      QStringLiteral("Set"),
        QStringLiteral("Alyans"),    QStringLiteral("Bileklik"),    QStringLiteral("Saat"),
        QStringLiteral("Has Altın"), QStringLiteral("Hurda Altın"), QStringLiteral("Diğer")};
    static const double PURITIES[] = {0.916, 0.75, 0.585, 0.333, 0.995};
    const QDateTime now = QDateTime::currentDateTime();

    Transaction t(s);
    const QStringList product_columns = {
        QStringLiteral("shop_id"),      QStringLiteral("barcode"),
        QStringLiteral("name"),         QStringLiteral("category"),
        QStringLiteral("weight_gr"),    QStringLiteral("base_purity"),
        QStringLiteral("labor_milyem"), QStringLiteral("stock_quantity"),
        QStringLiteral("created_at")};
    QVector<QVariantList> rows;
    for (int shop = 1; shop <= o.shops; ++shop) {
        for (int i = 0; i < o.products_per_shop; ++i) {
            const QString category = CATEGORIES[rng.bounded(int(CATEGORIES.size()))];
            rows.push_back({shop,
                            QStringLiteral("%1-%2").arg(category.left(3).toUpper()).arg(10000 + i),
                            QStringLiteral("%1 %2").arg(category).arg(i), category,
                            0.5 + rng.bounded(4000) / 100.0, PURITIES[rng.bounded(5)],
                            rng.bounded(40) * 0.005, int(rng.bounded(20)),
                            detail::stamp(now.addSecs(-qint64(rng.bounded(86400 * 365))), mysql)});
        }
        const auto& catalogue = SARRAFIYE_CATALOGUE();
        for (int i = 0; i < o.coins; ++i) {
            const SarrafiyeCoin& coin = catalogue[i % catalogue.size()];
            rows.push_back(
                {shop,
                 i < catalogue.size() ? coin.fixed_code : QStringLiteral("SAR-%1").arg(1000 + i),
                 coin.name, QString::fromUtf8(SARRAFIYE_CATEGORY), 1.0, 0.916, 0.0,
                 int(rng.bounded(50)), detail::stamp(now, mysql)});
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

    if (o.sales > 0 && o.shops > 0) {
        // Lines first, so that each sale goes in with its total.
        struct Line {
            qint64 product_id;
            double unit;
            int quantity;
        };
        QVector<QVector<Line>> lines(o.sales);
        rows.clear();
        for (int i = 0; i < o.sales; ++i) {
            const int shop = 1 + i % o.shops;
            const auto& ids = product_ids[shop];
            double total = 0;
            for (int k = 0; k < o.items_per_sale && !ids.isEmpty(); ++k) {
                const Line l{ids[rng.bounded(int(ids.size()))], 1000.0 + rng.bounded(200000) / 10.0,
                             1 + int(rng.bounded(3))};
                total += l.unit * l.quantity;
                lines[i] << l;
            }
            rows.push_back(
                {shop, rng.bounded(5) == 0 ? QStringLiteral("PURCHASE") : QStringLiteral("SALE"),
                 detail::stamp(
                     now.addSecs(-qint64(rng.bounded(86400u * quint32(std::max(1, o.days))))),
                     mysql),
                 total});
        }
        detail::bulk_insert(s, QStringLiteral("sales"),
                            {QStringLiteral("shop_id"), QStringLiteral("transaction_type"),
                             QStringLiteral("date"), QStringLiteral("total_amount_tl")},
                            rows);
        st.sales = rows.size();
        QVector<qint64> sale_ids;
        {
            QSqlQuery q = s.exec(QStringLiteral("SELECT id FROM sales ORDER BY id"));
            while (q.next())
                sale_ids << q.value(0).toLongLong();
        }
        sale_ids = sale_ids.mid(sale_ids.size() - o.sales);
        rows.clear();
        for (int i = 0; i < o.sales; ++i)
            for (const Line& l : lines[i])
                rows.push_back(
                    {1 + i % o.shops, sale_ids[i], l.product_id, l.unit, 0.0, l.quantity});
        detail::bulk_insert(s, QStringLiteral("sale_items"),
                            {QStringLiteral("shop_id"), QStringLiteral("sale_id"),
                             QStringLiteral("product_id"),
                             QStringLiteral("snapshot_price_per_unit"),
                             QStringLiteral("profit_per_unit"), QStringLiteral("quantity")},
                            rows);
        st.items = rows.size();
    }

    if (o.customers > 0 && o.shops > 0) {
        static const QStringList UNITS = {QStringLiteral("TL"), QStringLiteral("HAS"),
                                          QStringLiteral("CEYREK_YENI"), QStringLiteral("USD")};
        struct Entry {
            bool debt;
            double amount;
            QString unit;
            QDateTime when;
        };
        QVector<QVector<Entry>> entries(o.customers);
        rows.clear();
        for (int i = 0; i < o.customers; ++i) {
            double balance = 0; // lira only, as the customer page keeps it
            for (int k = 0; k < o.transactions_per_customer; ++k) {
                const Entry e{rng.bounded(2) == 0, 1.0 + rng.bounded(100000) / 10.0,
                              UNITS[rng.bounded(int(UNITS.size()))],
                              now.addSecs(-qint64(rng.bounded(86400 * 365)))};
                if (e.unit == QLatin1String("TL")) balance += e.debt ? e.amount : -e.amount;
                entries[i] << e;
            }
            rows.push_back({1 + i % o.shops, detail::customer_name(rng),
                            QStringLiteral("05%1").arg(300000000 + i), balance,
                            detail::stamp(now, mysql)});
        }
        detail::bulk_insert(s, QStringLiteral("customers"),
                            {QStringLiteral("shop_id"), QStringLiteral("full_name"),
                             QStringLiteral("phone"), QStringLiteral("current_balance"),
                             QStringLiteral("created_at")},
                            rows);
        st.customers = rows.size();
        customer_search_keys::refresh(s);
        QVector<qint64> customer_ids;
        {
            QSqlQuery q = s.exec(QStringLiteral("SELECT id FROM customers ORDER BY id"));
            while (q.next())
                customer_ids << q.value(0).toLongLong();
        }
        customer_ids = customer_ids.mid(customer_ids.size() - o.customers);
        rows.clear();
        for (int i = 0; i < o.customers; ++i)
            for (const Entry& e : entries[i])
                rows.push_back({1 + i % o.shops, customer_ids[i],
                                e.debt ? QStringLiteral("DEBT") : QStringLiteral("PAYMENT"),
                                e.amount, e.unit, QStringLiteral("Kayıt"),
                                detail::stamp(e.when, mysql)});
        detail::bulk_insert(s, QStringLiteral("customer_transactions"),
                            {QStringLiteral("shop_id"), QStringLiteral("customer_id"),
                             QStringLiteral("transaction_type"), QStringLiteral("amount"),
                             QStringLiteral("currency"), QStringLiteral("description"),
                             QStringLiteral("date")},
                            rows);
        st.transactions = rows.size();
    }
    t.commit();
    st.ms = double(timer.nsecsElapsed()) / 1e6;
    return st;
}

// Convenience for other benchmarks: a fresh database of `backend` with n products in shop 1
// (and coins none), db_manager open on it. Returns the URL; drop it with drop_scratch_database.
inline QString fresh_database_with_products(const QString& backend, const QString& work_dir,
                                            const QString& mysql_server_url, const QString& tag,
                                            int n_products) {
    const QString url = create_scratch_database(backend, work_dir, mysql_server_url, tag);
    if (url.isEmpty()) return {};
    GenOptions o;
    o.shops = 1;
    o.products_per_shop = n_products;
    o.coins = 0;
    generate_data(url, o);
    return url;
}

} // namespace bench_support
