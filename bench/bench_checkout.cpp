// checkout_50_lines_{sqlite,mariadb,galera}_ms: one checkout of a 50-line cart through the data
// layer (sale row, items, locked stock changes, commit), as the median of repeated runs. The
// baseline of the same run is the same statements as bare prepared SQL in one transaction.
// On the cluster (node 1 of three) the figure is also set beside the single server's.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/db_connection.h"
#include "database/db_url.h"
#include "database/init_db.h"
#include "database/queries.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cstdio>

namespace {

constexpr int LINES = 50;
constexpr int RUNS = 40;

QVector<queries::CheckoutLine> fill_products(Session& s) {
    QVector<queries::CheckoutLine> lines;
    Transaction t(s);
    for (int i = 0; i < LINES; ++i) {
        Product p;
        p.barcode = QStringLiteral("BNC-%1").arg(10000 + i);
        p.name = QStringLiteral("Bench Bilezik %1").arg(i);
        p.category = QStringLiteral("Bilezik");
        p.weight_gr = 5.0 + i;
        p.labor_milyem = 0.12;
        p.stock_quantity = 1000000;
        queries::insert_product(s, p);
        lines.append({p.id, p.barcode, p.name, 1 + i % 3, 500.0 + i});
    }
    t.commit();
    return lines;
}

bool run_raw(QSqlQuery& q) {
    if (q.exec()) return true;
    std::fprintf(stderr, "bench_checkout: %s\n", qPrintable(q.lastError().text()));
    return false;
}

// The same writes as the data layer makes, without it.
void bare_checkout(QSqlDatabase& db, bool mysql, const QVector<queries::CheckoutLine>& lines) {
    db.transaction();
    QSqlQuery sale(db), lock(db), take(db), item(db);
    sale.prepare("INSERT INTO sales (shop_id, transaction_type, date, total_amount_tl) "
                 "VALUES (1, 'SALE', ?, ?)");
    sale.addBindValue(QDateTime::currentDateTime());
    sale.addBindValue(12345.0);
    run_raw(sale);
    const qint64 sale_id = sale.lastInsertId().toLongLong();
    lock.prepare(
        QStringLiteral("SELECT stock_quantity FROM products WHERE id = ? AND shop_id = 1") +
        (mysql ? QStringLiteral(" FOR UPDATE") : QString()));
    take.prepare("UPDATE products SET stock_quantity = stock_quantity - ? WHERE id = ?");
    item.prepare("INSERT INTO sale_items (shop_id, sale_id, product_id, snapshot_price_per_unit, "
                 "profit_per_unit, quantity) VALUES (1, ?, ?, ?, 0.0, ?)");
    for (const auto& l : lines) {
        lock.addBindValue(l.product_id);
        run_raw(lock);
        lock.next();
        take.addBindValue(l.quantity);
        take.addBindValue(l.product_id);
        run_raw(take);
        item.addBindValue(sale_id);
        item.addBindValue(l.product_id);
        item.addBindValue(l.unit_price);
        item.addBindValue(l.quantity);
        run_raw(item);
    }
    db.commit();
}

// The single server's figure of this run, for the cluster's ratio to it.
double single_server_ms = 0;

double run_case(BenchContext& ctx, const QString& name, const QString& url, bool mysql) {
    db_manager.init_db(url);
    db_manager.set_shop_id(1);
    schema::init_db();
    Session& s = SessionLocal();
    const QVector<queries::CheckoutLine> lines = fill_products(s);

    const double layer = bench_support::median_ms(
        [&] { queries::record_checkout(s, TransactionMode::Sale, 1, 12345.0, lines); }, RUNS);
    s.close();

    const QString conn = QStringLiteral("bench_checkout_raw");
    double bare = 0;
    {
        QSqlDatabase db;
        if (mysql) {
            const QUrl u(url);
            db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
            db.setHostName(u.host());
            db.setPort(u.port(3306));
            db.setUserName(u.userName(QUrl::FullyDecoded));
            db.setPassword(u.password(QUrl::FullyDecoded));
            db.setDatabaseName(u.path().mid(1));
            db.setConnectOptions(DbUrl::parse(url).tls_connect_options());
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(url.mid(QStringLiteral("sqlite:///").size()));
        }
        if (db.open()) {
            if (!mysql) {
                QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
                QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            }
            bare = bench_support::median_ms([&] { bare_checkout(db, mysql, lines); }, RUNS);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);

    ctx.report(name, layer, QStringLiteral("ms"));
    ctx.report(name + QStringLiteral("_baseline"), bare, QStringLiteral("ms"));
    if (bare > 0) ctx.report(name + QStringLiteral("_ratio"), layer / bare, QStringLiteral("x"));
    return layer;
}

// A database of its own on the given server, so the figures never touch real data.
QString scratch_mysql_database(const QString& server_url, const QString& db_name, bool create) {
    QUrl u(server_url);
    const QString conn = QStringLiteral("bench_checkout_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
        db.setHostName(u.host());
        db.setPort(u.port(3306));
        db.setUserName(u.userName(QUrl::FullyDecoded));
        db.setPassword(u.password(QUrl::FullyDecoded));
        db.setConnectOptions(DbUrl::parse(server_url).tls_connect_options());
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db_name));
            if (create)
                q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(db_name));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    u.setPath(QLatin1Char('/') + db_name);
    return u.toString(QUrl::FullyEncoded);
}

const BenchRegistration sqlite_case("checkout_50_lines_sqlite_ms", [](BenchContext& ctx) {
    run_case(ctx, QStringLiteral("checkout_50_lines_sqlite_ms"),
             QStringLiteral("sqlite:///") + ctx.work_dir + QStringLiteral("/bench_checkout.db"),
             false);
});

const BenchRegistration mariadb_case("checkout_50_lines_mariadb_ms", [](BenchContext& ctx) {
    if (ctx.mysql_url.isEmpty()) return;
    const QString db_name =
        QStringLiteral("velmora_bench_checkout_%1").arg(QCoreApplication::applicationPid());
    const QString url = scratch_mysql_database(ctx.mysql_url, db_name, true);
    single_server_ms = run_case(ctx, QStringLiteral("checkout_50_lines_mariadb_ms"), url, true);
    scratch_mysql_database(ctx.mysql_url, db_name, false);
});

const BenchRegistration galera_case("checkout_50_lines_galera_ms", [](BenchContext& ctx) {
    if (ctx.galera_urls.isEmpty()) return;
    const QString db_name =
        QStringLiteral("velmora_bench_checkout_g%1").arg(QCoreApplication::applicationPid());
    const QString url = scratch_mysql_database(ctx.galera_urls.first(), db_name, true);
    const double galera = run_case(ctx, QStringLiteral("checkout_50_lines_galera_ms"), url, true);
    scratch_mysql_database(ctx.galera_urls.first(), db_name, false);
    if (single_server_ms > 0)
        ctx.report(QStringLiteral("checkout_50_lines_galera_vs_mariadb_ratio"),
                   galera / single_server_ms, QStringLiteral("x"));
});

} // namespace
