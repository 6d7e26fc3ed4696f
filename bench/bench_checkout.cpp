// checkout_50_lines_{sqlite,mariadb,galera}_ms: one checkout of a 50-line cart through the data
// layer (sale row, items, locked stock changes, commit), as the median of repeated runs. The
// baseline of the same run is the same statements as bare prepared SQL in one transaction.
// On the cluster (node 1 of three) the figure is also set beside the single server's.
// checkout_50_lines_mariadb_views_ms: the same on a shop isolated by the server (its own
// account on its schema of views, made by the stand-in's add-shop with the --mysql account as
// admin), set beside the plain account on tables of the same run.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/db_connection.h"
#include "database/db_url.h"
#include "database/init_db.h"
#include "database/queries.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cstdio>

namespace {

constexpr int LINES = 50;
constexpr int RUNS = 40;

// Inserts the products in one transaction and returns the cart that both the data layer and the
// bare SQL will sell. Quantities go 1, 2, 3, 1 and so on, prices from 500 to 549.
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
        // A checkout takes at most 3 of a product, so 80 checkouts use no more than 240 and the
        // stock does not run out during the measurement.
        p.stock_quantity = 1000000;
        queries::insert_product(s, p);
        // p.id is read after insert_product, which fills it in; appended earlier, the line would
        // not point to the stored product.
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
    // One transaction holds the sale and all its lines: 1 + 3 * 50 = 151 statements with a single
    // commit, which is where the disk or the cluster has to confirm the write.
    db.transaction();
    QSqlQuery sale(db), lock(db), take(db), item(db);
    sale.prepare("INSERT INTO sales (shop_id, transaction_type, date, total_amount_tl) "
                 "VALUES (1, 'SALE', ?, ?)");
    sale.addBindValue(QDateTime::currentDateTime());
    sale.addBindValue(12345.0);
    run_raw(sale);
    // Read right after the insert, because every sale_items row below refers to this id.
    const qint64 sale_id = sale.lastInsertId().toLongLong();
    // FOR UPDATE locks the product row until the commit. SQLite does not know the clause and would
    // refuse the statement; there a write transaction locks the whole database anyway.
    lock.prepare(
        QStringLiteral("SELECT stock_quantity FROM products WHERE id = ? AND shop_id = 1") +
        (mysql ? QStringLiteral(" FOR UPDATE") : QString()));
    take.prepare("UPDATE products SET stock_quantity = stock_quantity - ? WHERE id = ?");
    item.prepare("INSERT INTO sale_items (shop_id, sale_id, product_id, snapshot_price_per_unit, "
                 "profit_per_unit, quantity) VALUES (1, ?, ?, ?, 0.0, ?)");
    // The three statements are prepared once and run again for each line. After exec, addBindValue
    // starts again at the first placeholder, so the values must be added in the order of the
    // question marks.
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

// Fills the database at url, times the data layer on it, then times the bare SQL over a second
// connection with the same cart. Returns the data layer's median in milliseconds, so that callers
// can set one server beside another.
double run_case(BenchContext& ctx, const QString& name, const QString& url, bool mysql) {
    // The order matters: the manager needs the URL before anything can reach the database, and the
    // schema must exist before products are inserted. The shop has to be 1 because the bare
    // statements have that number written into them.
    db_manager.init_db(url);
    db_manager.set_shop_id(1);
    schema::init_db();
    Session& s = SessionLocal();
    const QVector<queries::CheckoutLine> lines = fill_products(s);

    const double layer = bench_support::median_ms(
        [&] { queries::record_checkout(s, TransactionMode::Sale, 1, 12345.0, lines); }, RUNS);
    // Closed before the second connection starts writing, so that the session cannot hold locks
    // the bare statements would wait for.
    s.close();

    const QString conn = QStringLiteral("bench_checkout_raw");
    double bare = 0;
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase copy left when
        // removeDatabase is called; otherwise it warns that the connection is still in use.
        QSqlDatabase db;
        if (mysql) {
            const QUrl u(url);
            db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
            db.setHostName(u.host());
            db.setPort(u.port(3306));
            // User name and password are decoded because the server compares the plain text:
            // p%40ss in the URL has to be sent as p@ss.
            db.setUserName(u.userName(QUrl::FullyDecoded));
            db.setPassword(u.password(QUrl::FullyDecoded));
            // The path of the URL starts with a slash, which is not part of the database name.
            db.setDatabaseName(u.path().mid(1));
            db.setConnectOptions(DbUrl::parse(url).tls_connect_options());
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(url.mid(QStringLiteral("sqlite:///").size()));
        }
        // If the connection does not open, bare stays 0 and the ratio is left out below.
        if (db.open()) {
            if (!mysql) {
                QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
                // SQLite keeps this setting per connection, so it has to be made here for the
                // inserts to pay for the foreign key checks. Inside a transaction it would have no
                // effect, hence before the first checkout.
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
    // Drops the named database and, with create set, makes it anew; the cases call it with true
    // before the run and with false to clean up. Returns the server's URL with the path changed to
    // the new database.
    QUrl u(server_url);
    const QString conn = QStringLiteral("bench_checkout_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
        // No database name is set, since the one in question may not exist yet.
        db.setHostName(u.host());
        db.setPort(u.port(3306));
        db.setUserName(u.userName(QUrl::FullyDecoded));
        db.setPassword(u.password(QUrl::FullyDecoded));
        db.setConnectOptions(DbUrl::parse(server_url).tls_connect_options());
        if (db.open()) {
            QSqlQuery q(db);
            // A name cannot be bound as a value, so it is put into the text in backticks. Dropping
            // first clears what an earlier run with the same process id may have left.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db_name));
            if (create)
                q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(db_name));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    u.setPath(QLatin1Char('/') + db_name);
    // Encoded in full, so that special characters in the password survive until run_case takes the
    // URL apart again.
    return u.toString(QUrl::FullyEncoded);
}

const BenchRegistration sqlite_case("checkout_50_lines_sqlite_ms", [](BenchContext& ctx) {
    run_case(ctx, QStringLiteral("checkout_50_lines_sqlite_ms"),
             QStringLiteral("sqlite:///") + ctx.work_dir + QStringLiteral("/bench_checkout.db"),
             false);
});

const BenchRegistration mariadb_case("checkout_50_lines_mariadb_ms", [](BenchContext& ctx) {
    if (ctx.mysql_url.isEmpty()) return;
    // The process id keeps two bench runs on the same server from dropping each other's database.
    const QString db_name =
        QStringLiteral("velmora_bench_checkout_%1").arg(QCoreApplication::applicationPid());
    const QString url = scratch_mysql_database(ctx.mysql_url, db_name, true);
    // Kept for the cluster and view cases. They report their ratio only if this case ran before
    // them in the same process; otherwise the value is still 0.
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

// The stand-in's add-shop for an isolated shop 1 on the server, the admin password on
// standard input; the shop's URL, or empty.
QString isolated_shop_url(BenchContext& ctx, const QString& tag, const QString& password) {
    const QUrl admin(ctx.mysql_url);
    QProcess p;
    // The admin URL among the arguments names the user but carries no password, because arguments
    // can be seen in the process list.
    p.start(QCoreApplication::applicationDirPath() +
                QStringLiteral("/../vendor_service/velmora-vendor"),
            {QStringLiteral("--data"), ctx.work_dir + QStringLiteral("/bench_views_vendor.db"),
             QStringLiteral("add-shop"), QStringLiteral("--name"), QStringLiteral("Bench"),
             QStringLiteral("--db-host"), admin.host(), QStringLiteral("--db-port"),
             QString::number(admin.port(3306)), QStringLiteral("--db-user"), tag,
             QStringLiteral("--db-name"), tag + QStringLiteral("_shop"),
             QStringLiteral("--db-admin-url"),
             QStringLiteral("mysql://%1@%2:%3/%4_data")
                 .arg(admin.userName(QUrl::FullyEncoded), admin.host())
                 .arg(admin.port(3306))
                 .arg(tag),
             QStringLiteral("--db-account-host"), QStringLiteral("127.0.0.1")});
    // The order is fixed: first the admin's password, then the one for the new shop account, each
    // ended by a newline.
    p.write((admin.password(QUrl::FullyDecoded) + QLatin1Char('\n') + password + QLatin1Char('\n'))
                .toUtf8());
    // Ends the child's input, so a read to the end of the stream returns instead of waiting for
    // more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // The output has to be exactly 1, the number of the new shop, because run_case works on shop
    // 1.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        p.readAllStandardOutput().trimmed() != "1") {
        std::fprintf(stderr, "bench_checkout: add-shop failed: %s\n",
                     p.readAllStandardError().constData());
        return {};
    }
    // The tag serves as account and as schema prefix: vbv4711 logs in as vbv4711 on vbv4711_shop.
    return QStringLiteral("mysql://%1:%2@%3:%4/%1_shop")
        .arg(tag, password, admin.host())
        .arg(admin.port(3306));
}

// Removes the account and both schemas by the names derived from the tag. IF EXISTS lets it run
// after an add-shop that stopped halfway as well.
void drop_isolated_shop(BenchContext& ctx, const QString& tag) {
    const QString conn = QStringLiteral("bench_checkout_views_admin");
    {
        const QUrl u(ctx.mysql_url);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
        db.setHostName(u.host());
        db.setPort(u.port(3306));
        db.setUserName(u.userName(QUrl::FullyDecoded));
        db.setPassword(u.password(QUrl::FullyDecoded));
        if (db.open()) {
            QSqlQuery q(db);
            // An account is identified by user and host together, so the host has to match the
            // --db-account-host given to add-shop.
            q.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(tag));
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1_shop`").arg(tag));
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1_data`").arg(tag));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

const BenchRegistration views_case("checkout_50_lines_mariadb_views_ms", [](BenchContext& ctx) {
    if (ctx.mysql_url.isEmpty()) return;
    const QString tag = QStringLiteral("vbv%1").arg(QCoreApplication::applicationPid());
    QString password;
    // bounded(26) gives 0 to 25, so the password is 20 letters from a to z and needs no escaping
    // in the URL.
    for (int i = 0; i < 20; ++i)
        password += QLatin1Char('a' + char(QRandomGenerator::system()->bounded(26)));
    const QString url = isolated_shop_url(ctx, tag, password);
    if (!url.isEmpty()) {
        const double views =
            run_case(ctx, QStringLiteral("checkout_50_lines_mariadb_views_ms"), url, true);
        if (single_server_ms > 0)
            ctx.report(QStringLiteral("checkout_50_lines_views_vs_tables_ratio"),
                       views / single_server_ms, QStringLiteral("x"));
    }
    // An open transaction on these tables would make DROP DATABASE wait. When add-shop failed, the
    // manager may not be open at all, hence the check.
    if (db_manager.is_open()) db_manager.get_session().close();
    drop_isolated_shop(ctx, tag);
});

} // namespace
