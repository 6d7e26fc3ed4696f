// customer_search_100k_{sqlite,mariadb}_ms: the customer page with 100,000 customers in the
// shop (and 100,000 in another); one change of the search text to "ay", from the change until
// the list's model holds the rows the loader delivered (median of repeated runs). Baseline of
// the same run, *_sql_ms: the same name search as bare prepared SQL on a connection of its
// own, reading the same four columns; *_ratio is the page over the bare query.
//
// customer_details_1k_ms: selecting a customer with 1,000 transactions until the balance box
// and the history table are filled; *_sql_ms: the customer and its history as bare SQL.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/customer_queries.h"
#include "models/turkish_fold.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QSqlRecord>
#include <cstdio>

namespace {

constexpr int PER_SHOP = 100000;
const QString SEARCH = QStringLiteral("ay");

// A connection of its own on the same database, for the bare-SQL baselines.
struct BareConnection {
    explicit BareConnection(const QString& url) : name(QStringLiteral("bench_customers_bare")) {
        const DbUrl u = DbUrl::parse(url);
        QSqlDatabase db = QSqlDatabase::addDatabase(
            u.kind == DbUrl::Kind::Mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"),
            name);
        if (u.kind == DbUrl::Kind::Mysql) {
            db.setHostName(u.host);
            db.setPort(u.port);
            db.setUserName(u.user);
            db.setPassword(u.password);
            db.setDatabaseName(u.database);
            db.setConnectOptions(u.tls_connect_options());
        } else {
            db.setDatabaseName(u.sqlite_path);
        }
        db.open();
        if (u.kind == DbUrl::Kind::Mysql) QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
    }
    ~BareConnection() {
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }
    // Runs the statement and reads every value of every row; returns the row count.
    qsizetype read(const QString& sql, const QVariantList& binds) const {
        QSqlQuery q(QSqlDatabase::database(name));
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            std::fprintf(stderr, "bench_customers: %s\n", qPrintable(q.lastError().text()));
        QVariantList keep;
        qsizetype n = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                keep << q.value(i);
            ++n;
        }
        return n;
    }
    QString name;
};

// Runs action and returns once the page has shown the list of the load it started.
template <class F> void until_shown(CustomerWindow& page, F&& action) {
    QEventLoop loop;
    QObject::connect(&page, &CustomerWindow::customers_shown, &loop, &QEventLoop::quit);
    action();
    loop.exec();
}

void run_search_bench(BenchContext& ctx, const QString& backend) {
    const QString url = bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url,
                                                               QStringLiteral("bench_customers"));
    if (url.isEmpty()) return;
    try {
        bench_support::GenOptions o;
        o.shops = 2;
        o.products_per_shop = 0;
        o.coins = 0;
        o.customers = 2 * PER_SHOP;
        bench_support::generate_data(url, o);
        Session& s = db_manager.get_session();
        s.close();

        qsizetype delivered = 0;
        double page_ms = 0;
        {
            CustomerWindow page(s, 1);
            page.resize(1366, 768);
            page.show();
            std::vector<double> runs;
            for (int i = 0; i < 16; ++i) {
                // The full list again (the first round has no text to clear yet).
                until_shown(page, [&] {
                    if (page.search_input()->text().isEmpty())
                        page.load_customers();
                    else
                        page.search_input()->clear();
                });
                QElapsedTimer t;
                t.start();
                until_shown(page, [&] { page.search_input()->setText(SEARCH); });
                if (i > 0) runs.push_back(double(t.nsecsElapsed()) / 1e6); // first: warm-up
                delivered = page.list_model()->rowCount();
            }
            std::sort(runs.begin(), runs.end());
            page_ms = runs[runs.size() / 2];
        }

        const BareConnection bare(url);
        qsizetype bare_rows = 0;
        const double bare_ms = bench_support::median_ms(
            [&] {
                bare_rows = bare.read(
                    QStringLiteral("SELECT c.id, c.full_name, c.current_balance, c.phone FROM "
                                   "customer_search_keys k JOIN customers c ON c.id = "
                                   "k.customer_id WHERE k.shop_id = ? AND k.search_key LIKE ? "
                                   "ESCAPE '!' AND c.shop_id = ? ORDER BY c.full_name, c.id"),
                    {1, contains_pattern(fold_for_search(SEARCH)), 1});
            },
            15);
        if (bare_rows != delivered)
            std::fprintf(stderr, "bench_customers: page %lld rows, bare SQL %lld\n",
                         static_cast<long long>(delivered), static_cast<long long>(bare_rows));
        ctx.report(QStringLiteral("customer_search_100k_%1_ms").arg(backend), page_ms,
                   QStringLiteral("ms"));
        ctx.report(QStringLiteral("customer_search_100k_%1_sql_ms").arg(backend), bare_ms,
                   QStringLiteral("ms"));
        ctx.report(QStringLiteral("customer_search_100k_%1_ratio").arg(backend),
                   bare_ms > 0 ? page_ms / bare_ms : 0, QStringLiteral("x"));
        ctx.report(QStringLiteral("customer_search_100k_%1_rows").arg(backend), double(delivered),
                   QStringLiteral("rows"));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(e.text()));
    }
    db_manager.get_session().close();
    bench_support::drop_scratch_database(url);
}

BenchRegistration search_sqlite(QStringLiteral("customer_search_100k_sqlite_ms"),
                                [](BenchContext& ctx) { run_search_bench(ctx, "sqlite"); });

BenchRegistration search_mariadb(QStringLiteral("customer_search_100k_mariadb_ms"),
                                 [](BenchContext& ctx) {
                                     if (ctx.mysql_url.isEmpty()) return;
                                     run_search_bench(ctx, "mariadb");
                                 });

BenchRegistration details(QStringLiteral("customer_details_1k_ms"), [](BenchContext& ctx) {
    const QString url = bench_support::create_scratch_database(
        QStringLiteral("sqlite"), ctx.work_dir, {}, QStringLiteral("bench_customer_details"));
    try {
        bench_support::GenOptions o;
        o.shops = 1;
        o.products_per_shop = 0;
        o.coins = 0;
        o.customers = 1;
        o.transactions_per_customer = 1000;
        bench_support::generate_data(url, o);
        Session& s = db_manager.get_session();
        CustomerWindow page(s, 1);
        page.resize(1366, 768);
        page.show();
        until_shown(page, [&] { page.load_customers(); });
        const QModelIndex entry = page.list_model()->index(0);
        const qint64 id = entry.data(CustomerListModel::ID_ROLE).toLongLong();
        const double page_ms = bench_support::median_ms([&] {
            page.on_customer_selected(entry);
            // Until the table has laid out its rows, as the screen shows them.
            QCoreApplication::processEvents();
        });
        s.close();
        const BareConnection bare(url);
        const double bare_ms = bench_support::median_ms([&] {
            bare.read(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id});
            bare.read(QStringLiteral("SELECT * FROM customer_transactions WHERE customer_id = ? "
                                     "ORDER BY date DESC, id DESC"),
                      {id});
        });
        ctx.report(QStringLiteral("customer_details_1k_ms"), page_ms, QStringLiteral("ms"));
        ctx.report(QStringLiteral("customer_details_1k_sql_ms"), bare_ms, QStringLiteral("ms"));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(e.text()));
    }
    db_manager.get_session().close();
    bench_support::drop_scratch_database(url);
});

} // namespace
