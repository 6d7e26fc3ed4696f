// products_of_shop_{sqlite,mariadb}_ms: all products of one shop out of 10,000 (5 shops of
// 2,000) read through the data layer (checkout with ping, shop scope, row objects), as the
// median of repeated runs. Baseline of the same run, *_sql_ms: the same SELECT as bare
// prepared SQL on the same connection, reading the same columns.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/queries.h"

#include <QSqlRecord>
#include <cstdio>

namespace {

constexpr int SHOPS = 5;
constexpr int PER_SHOP = 2000;
// One shop of the five is read, so the other 8,000 products are there only for the query to leave
// out.
constexpr int SHOP = 3;

// backend chooses the kind of database, label only goes into the names of the figures. A
// DatabaseError ends the measurement but still reaches the clean-up at the end.
void run_products_bench(BenchContext& ctx, const QString& backend, const QString& label) {
    const QString url = bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url,
                                                               QStringLiteral("bench_products"));
    if (url.isEmpty()) return;
    bench_support::GenOptions o;
    o.shops = SHOPS;
    o.products_per_shop = PER_SHOP;
    o.coins = 0;
    try {
        bench_support::generate_data(url, o);
        // products_of_shop is given no shop number, so the shop has to be set before the session
        // is used.
        db_manager.set_shop_id(SHOP);
        Session& s = db_manager.get_session();
        qsizetype seen = 0;
        const double layer =
            bench_support::median_ms([&] { seen = queries::products_of_shop(s).size(); });
        // Checks the shop filter: without it the read would return 10,000 rows instead of 2,000.
        if (seen != PER_SHOP)
            std::fprintf(stderr, "bench_products: %lld rows instead of %d\n",
                         static_cast<long long>(seen), PER_SHOP);
        const QString conn = s.connection_name();
        // false keeps Qt from opening the connection itself; the session holds it open, so both
        // figures come from the same one.
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QSqlQuery q(db);
        // The rows are read once from first to last, so the driver need not keep them for going
        // back.
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, shop_id, barcode, name, category, weight_gr, "
                                 "base_purity, labor_milyem, image_path, stock_quantity, "
                                 "created_at FROM products WHERE shop_id = ? ORDER BY id"));
        // Each value is fetched and kept, 2,000 * 11 = 22,000 per run, so the baseline pays for
        // the conversion too. The 11 has to follow the column list of the SELECT.
        const double bare = bench_support::median_ms([&] {
            q.bindValue(0, SHOP);
            q.exec();
            QVariantList keep;
            while (q.next())
                for (int i = 0; i < 11; ++i)
                    keep << q.value(i);
            // Releases the result, so the statement can run again and holds no read lock.
            q.finish();
        });
        // Query and handle let go of the connection before the session that owns it is closed.
        q = QSqlQuery();
        db = QSqlDatabase();
        ctx.report(QStringLiteral("products_of_shop_%1_ms").arg(label), layer,
                   QStringLiteral("ms"));
        ctx.report(QStringLiteral("products_of_shop_%1_sql_ms").arg(label), bare,
                   QStringLiteral("ms"));
        ctx.report(QStringLiteral("products_of_shop_%1_ratio").arg(label),
                   bare > 0 ? layer / bare : 0, QStringLiteral("x"));
        s.close();
        // The manager is shared with the benches that run later in this process, so the shop goes
        // back to 1.
        db_manager.set_shop_id(1);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "bench_products: %s\n", qPrintable(e.text()));
        // s belongs to the try block, so the session is asked for again; it must be closed before
        // the database is dropped.
        db_manager.get_session().close();
    }
    bench_support::drop_scratch_database(url);
}

BenchRegistration
    products_sqlite(QStringLiteral("products_of_shop_sqlite_ms"), [](BenchContext& ctx) {
        run_products_bench(ctx, QStringLiteral("sqlite"), QStringLiteral("sqlite"));
    });

BenchRegistration
    products_mariadb(QStringLiteral("products_of_shop_mariadb_ms"), [](BenchContext& ctx) {
        if (ctx.mysql_url.isEmpty()) return;
        run_products_bench(ctx, QStringLiteral("mariadb"), QStringLiteral("mariadb"));
    });

} // namespace
