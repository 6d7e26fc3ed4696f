// customer_search_{10k,100k,1m}_{sqlite,mariadb}_ms: the customer page with that many
// customers in the shop (and as many in another); one change of the search text to "ay", from
// the change until the list's model holds the first page the loader delivered (median of
// repeated runs, each started with no other read running). Baselines of the same run, on a
// connection of their own: *_sql_ms, the same first page as bare prepared SQL (four columns),
// in runs alternating with the page's;
// *_full_sql_ms, every match read as bare SQL, as the list read before it was paged; *_ratio is
// the page over *_sql_ms. *_count_ms: from the change until the count of matches is shown.
//
// customer_details_1k_ms: selecting a customer with 1,000 transactions until the balance box
// and the history table are filled; *_sql_ms: the customer and its history as bare SQL.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/customer_list_page.h"
#include "database/customer_queries.h"
#include "models/turkish_fold.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSqlRecord>
#include <cstdio>

namespace {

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

void run_search_bench(BenchContext& ctx, const QString& backend, int per_shop,
                      const QString& size) {
    const QString url = bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url,
                                                               QStringLiteral("bench_customers"));
    if (url.isEmpty()) return;
    try {
        bench_support::GenOptions o;
        o.shops = 2;
        o.products_per_shop = 0;
        o.coins = 0;
        o.customers = 2 * per_shop;
        bench_support::generate_data(url, o);
        Session& s = db_manager.get_session();
        s.close();

        qsizetype delivered = 0;
        double page_ms = 0, count_ms = 0, bare_ms = 0;
        const BareConnection bare(url);
        const QVariantList binds = {1, contains_pattern(fold_for_search(SEARCH)), 1};
        qsizetype bare_rows = 0;
        // The same first page as bare SQL, in runs alternating with the page's, so that both
        // see the same server (a cache still filling after the generator, other work).
        const auto read_bare_page = [&] {
            QElapsedTimer t;
            t.start();
            bare_rows = bare.read(
                QStringLiteral("SELECT c.id, c.full_name, c.current_balance, c.phone FROM "
                               "customer_search_keys k JOIN customers c ON c.id = "
                               "k.customer_id WHERE k.shop_id = ? AND k.search_key LIKE ? "
                               "ESCAPE '!' AND c.shop_id = ? ORDER BY k.full_name, "
                               "k.customer_id LIMIT %1")
                    .arg(queries::CUSTOMER_PAGE_ROWS),
                binds);
            return double(t.nsecsElapsed()) / 1e6;
        };
        {
            CustomerWindow page(s, 1);
            page.resize(1366, 768);
            page.show();
            // Runs action and returns once the page has shown the first page and the count
            // of the load it started; `shown_at`: when the first page was in the model.
            const auto until_counted = [&](const auto& action, double* shown_at,
                                           double* counted_at) {
                QEventLoop loop;
                QElapsedTimer t;
                const auto c1 =
                    QObject::connect(&page, &CustomerWindow::customers_shown, &loop,
                                     [&] { *shown_at = double(t.nsecsElapsed()) / 1e6; });
                const auto c2 = QObject::connect(&page, &CustomerWindow::count_shown, &loop, [&] {
                    *counted_at = double(t.nsecsElapsed()) / 1e6;
                    loop.quit();
                });
                t.start();
                action();
                loop.exec();
                QObject::disconnect(c1);
                QObject::disconnect(c2);
            };
            std::vector<double> runs, counts, bare_runs;
            for (int i = 0; i < 16; ++i) {
                double ignored = 0;
                // The full list again (the first round has no text to clear yet).
                until_counted(
                    [&] {
                        if (page.search_input()->text().isEmpty())
                            page.load_customers();
                        else
                            page.search_input()->clear();
                    },
                    &ignored, &ignored);
                double shown = 0, counted = 0;
                until_counted([&] { page.search_input()->setText(SEARCH); }, &shown, &counted);
                const double bare_run = read_bare_page();
                if (i > 0) { // the first is a warm-up
                    runs.push_back(shown);
                    counts.push_back(counted);
                    bare_runs.push_back(bare_run);
                }
                delivered = page.list_model()->rowCount();
            }
            std::sort(runs.begin(), runs.end());
            std::sort(counts.begin(), counts.end());
            std::sort(bare_runs.begin(), bare_runs.end());
            page_ms = runs[runs.size() / 2];
            count_ms = counts[counts.size() / 2];
            bare_ms = bare_runs[bare_runs.size() / 2];
        }

        const double full_ms = bench_support::median_ms(
            [&] {
                bare.read(QStringLiteral("SELECT c.id, c.full_name, c.current_balance, c.phone "
                                         "FROM customer_search_keys k JOIN customers c ON c.id = "
                                         "k.customer_id WHERE k.shop_id = ? AND k.search_key "
                                         "LIKE ? ESCAPE '!' AND c.shop_id = ? ORDER BY "
                                         "c.full_name, c.id"),
                          binds);
            },
            per_shop >= 1000000 ? 5 : 15);
        if (bare_rows != delivered)
            std::fprintf(stderr, "bench_customers: page %lld rows, bare SQL %lld\n",
                         static_cast<long long>(delivered), static_cast<long long>(bare_rows));
        const QString name = QStringLiteral("customer_search_%1_%2").arg(size, backend);
        ctx.report_ms_against(name, page_ms, QStringLiteral("_sql_ms"), bare_ms);
        ctx.report(name + QStringLiteral("_full_sql_ms"), full_ms, QStringLiteral("ms"));
        ctx.report(name + QStringLiteral("_count_ms"), count_ms, QStringLiteral("ms"));
        ctx.report(name + QStringLiteral("_rows"), double(delivered), QStringLiteral("rows"));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(e.text()));
    }
    db_manager.get_session().close();
    bench_support::drop_scratch_database(url);
}

// One figure per size and backend; the MariaDB ones need --mysql.
struct SearchSizes {
    SearchSizes() {
        const struct {
            const char* size;
            int per_shop;
        } sizes[] = {{"10k", 10000}, {"100k", 100000}, {"1m", 1000000}};
        for (const auto& z : sizes)
            for (const char* backend : {"sqlite", "mariadb"}) {
                const QString size = QString::fromLatin1(z.size);
                const QString b = QString::fromLatin1(backend);
                const int per_shop = z.per_shop;
                bench_cases().push_back({QStringLiteral("customer_search_%1_%2_ms").arg(size, b),
                                         [=](BenchContext& ctx) {
                                             if (b == QLatin1String("mariadb") &&
                                                 ctx.mysql_url.isEmpty())
                                                 return;
                                             run_search_bench(ctx, b, per_shop, size);
                                         }});
            }
    }
} search_sizes;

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
