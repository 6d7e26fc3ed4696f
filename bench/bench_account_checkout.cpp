// checkout_on_account_{sqlite,mariadb}: a 5-line counter checkout with its price snapshot, paid
// on a customer's account (the customer's row locked, the account entry, the balance, its audit
// row), against the same checkout paid in cash in the same run: what putting a sale on account
// adds to the cashier's wait.

#include "bench_registry.h"
#include "bench_support.h"
#include "database/customer_queries.h"
#include "database/db_connection.h"
#include "database/init_db.h"
#include "database/queries.h"
#include "database/snapshot_queries.h"

#include <QElapsedTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

// Measures one five-line checkout in two forms of payment and reports the median of each.
// run_backend makes a scratch database; run_case fills it with products and a customer, builds one
// price snapshot, copies it into a cash and an account variant and times record_checkout on both
// through one session. The scratch database is dropped only after run_case has closed that
// session. The two registrations at the end pair a case name with a call of run_backend for one
// backend.
constexpr int LINES = 5;
constexpr int RUNS = 40;

void run_case(BenchContext& ctx, const QString& name, const QString& url) {
    // schema::init_db() and SessionLocal() are given no URL, so the manager must have it before
    // either is called.
    db_manager.init_db(url);
    db_manager.set_shop_id(1);
    schema::init_db();
    Session& s = SessionLocal();
    QVector<queries::CheckoutLine> lines;
    queries::PriceSnapshot snapshot;
    double total = 0;
    {
        Transaction t(s);
        for (int i = 0; i < LINES; ++i) {
            Product p;
            p.barcode = QStringLiteral("ACC-%1").arg(10000 + i);
            p.name = QStringLiteral("Bench Yüzük %1").arg(i);
            p.category = QStringLiteral("Yüzük");
            p.weight_gr = 3.0 + i;
            p.base_purity = 0.585;
            // Each call sells one piece of every product, 82 calls with the two warm-ups, so the
            // stock can't run out during the runs.
            p.stock_quantity = 1000000;
            queries::insert_product(s, p);
            lines.append({p.id, p.barcode, p.name, 1, 4000.0 + i});
            SnapshotLine l;
            l.line_no = i + 1;
            l.product_id = p.id;
            l.barcode = p.barcode;
            l.name = p.name;
            l.quantity = 1;
            l.weight_gr = p.weight_gr;
            l.purity = p.base_purity;
            l.rate_key = QStringLiteral("HAS");
            l.rate_value = 2950.45;
            l.line_total = 4000.0 + i;
            snapshot.lines << l;
            // Comes to 20010 for the five lines (4000 to 4004). The checkout lines, the snapshot
            // lines and the total come from the same figures so that they agree.
            total += l.line_total;
        }
        t.commit();
    }
    Customer customer;
    customer.shop_id = 1;
    customer.full_name = QStringLiteral("Bench Müşteri");
    queries::insert_customer(s, customer);
    snapshot.rates.insert(QStringLiteral("HAS"),
                          {QStringLiteral("Has Altın"), {}, 2890.1, 2950.45});
    snapshot.checkout.cashier = QStringLiteral("bench");
    snapshot.checkout.cashier_name = QStringLiteral("Bench Kasiyer");

    // Copied only once lines, rates and cashier are filled in, so that the two variants differ in
    // nothing but the payment fields.
    queries::PriceSnapshot cash = snapshot;
    cash.checkout.payment_method = QString::fromLatin1(PAYMENT_CASH);
    queries::PriceSnapshot account = snapshot;
    account.checkout.payment_method = QString::fromLatin1(PAYMENT_ACCOUNT);
    account.checkout.customer_id = customer.id;
    account.checkout.customer_name = customer.full_name;

    // Taken in turns, so that the tables' growth and the machine's noise fall on both alike.
    std::vector<double> cash_runs, account_runs;
    const auto timed = [&](const queries::PriceSnapshot& snap) {
        QElapsedTimer t;
        t.start();
        queries::record_checkout(s, TransactionMode::Sale, 1, total, lines, &snap);
        return t.nsecsElapsed() / 1e6;
    };
    // One call of each goes unrecorded, which keeps first-use costs out of the figures.
    timed(cash);
    timed(account);
    for (int i = 0; i < RUNS; ++i) {
        cash_runs.push_back(timed(cash));
        account_runs.push_back(timed(account));
    }
    // Takes the vector by value, so the sort leaves the caller's order alone. With 40 runs it
    // picks index 20, the upper of the two middle values.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double cash_ms = median(cash_runs);
    const double account_ms = median(account_runs);
    s.close();
    ctx.report_ms_against(name, account_ms, QStringLiteral("_cash_ms"), cash_ms);
}

void run_backend(BenchContext& ctx, const QString& backend) {
    // With no server URL given, the MariaDB case ends here and reports nothing.
    if (backend == QLatin1String("mariadb") && ctx.mysql_url.isEmpty()) return;
    const QString url =
        bench_support::create_scratch_database(backend, ctx.work_dir, ctx.mysql_url, "account");
    if (url.isEmpty()) return;
    // The server URL's options (TLS) go with the scratch database's name.
    QUrl with_options(ctx.mysql_url);
    if (backend == QLatin1String("mariadb")) with_options.setPath(QUrl(url).path());
    run_case(ctx, QStringLiteral("checkout_on_account_") + backend,
             backend == QLatin1String("mariadb") ? with_options.toString(QUrl::FullyEncoded) : url);
    bench_support::drop_scratch_database(url);
}

const BenchRegistration sqlite_case("checkout_on_account_sqlite",
                                    [](BenchContext& ctx) { run_backend(ctx, "sqlite"); });
const BenchRegistration mariadb_case("checkout_on_account_mariadb",
                                     [](BenchContext& ctx) { run_backend(ctx, "mariadb"); });

} // namespace
