// vendor_load_*: the stand-in under 200 concurrent clients on loopback, all started at once:
// 40 idle connections, 40 slow ones trickling a request head, 60 wrong-password logins, and
// the well-behaved ones: 20 logins with the right password and 40 rate requests. Reported:
// requests answered, errors (a well-behaved call without a 200 answer, or any login left
// without an answer), and the slowest well-behaved login and rate answer, beside the same
// login and rate request of a lone client in the same run as the baseline.
//
// The per-address back-off is raised for the run: all clients share 127.0.0.1, and what is
// measured is the hashing pool, not the lock-out.

#include "bench_registry.h"
#include "bench_vendor.h"
#include "raw_http_call.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using testsupport::http_request_bytes;
using testsupport::RawHttpCall;

const QString ADMIN = QStringLiteral("bench.admin");
const QString ADMIN_PASSWORD = QStringLiteral("bench-admin-pw");

QByteArray login_request(const QString& user, const QString& password) {
    return http_request_bytes("POST", "/api/api_login.php", "application/json",
                              QJsonDocument(QJsonObject{{QStringLiteral("username"), user},
                                                        {QStringLiteral("password"), password}})
                                  .toJson(QJsonDocument::Compact));
}

QByteArray rate_request() {
    return http_request_bytes("GET", "/api/api_rates.php", {}, {});
}

// Milliseconds of one call alone, or -1.
double lone_call_ms(quint16 port, const QByteArray& request) {
    RawHttpCall call(port, request);
    if (!bench_vendor::wait_for([&] { return call.finished(); }, 30000) || !call.answered())
        return -1;
    return double(call.answered_ms());
}

void bench_vendor_load(BenchContext& ctx) {
    const QString data = QDir(ctx.work_dir).filePath(QStringLiteral("vendor_load.db"));
    const QString shop = bench_vendor::run_cli(
        data,
        {QStringLiteral("add-shop"), QStringLiteral("--name"), QStringLiteral("Bench"),
         QStringLiteral("--db-host"), QStringLiteral("127.0.0.1"), QStringLiteral("--db-port"),
         QStringLiteral("3306"), QStringLiteral("--db-user"), QStringLiteral("u"),
         QStringLiteral("--db-name"), QStringLiteral("bench")},
        QStringLiteral("dbpw"));
    bench_vendor::run_cli(data,
                          {QStringLiteral("add-user"), QStringLiteral("--shop"), shop,
                           QStringLiteral("--username"), ADMIN, QStringLiteral("--full-name"),
                           QStringLiteral("Bench"), QStringLiteral("--role"),
                           QStringLiteral("admin")},
                          ADMIN_PASSWORD);
    QProcess server;
    const quint16 port = bench_vendor::serve(
        server, data,
        {QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--max-address-failures"),
         QStringLiteral("100000"), QStringLiteral("--request-timeout-ms"), QStringLiteral("5000")});
    if (port == 0) {
        std::fprintf(stderr, "vendor_load: the vendor stand-in did not start\n");
        return;
    }

    const double lone_login = lone_call_ms(port, login_request(ADMIN, ADMIN_PASSWORD));
    const double lone_rate = lone_call_ms(port, rate_request());

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    std::vector<std::unique_ptr<RawHttpCall>> logins, rates, wrong;
    // Spread over source addresses of loopback, so that no group is held to the stand-in's
    // share of the connections for one address: the abusers from four, the others from four.
    const auto source = [](int first, int i) {
        return QHostAddress(QStringLiteral("127.0.0.%1").arg(first + i % 4));
    };
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->bind(source(2, i));
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->bind(source(2, i));
        slow.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (auto& s : slow)
            if (s->state() == QAbstractSocket::ConnectedState) s->write("X");
    });
    trickle.start(50);
    for (int i = 0; i < 60; ++i)
        wrong.push_back(std::make_unique<RawHttpCall>(
            port,
            login_request(i % 2 ? ADMIN : QStringLiteral("yok.%1").arg(i),
                          QStringLiteral("wrong-%1").arg(i)),
            source(6, i)));
    for (int i = 0; i < 20; ++i)
        logins.push_back(std::make_unique<RawHttpCall>(port, login_request(ADMIN, ADMIN_PASSWORD),
                                                       source(10, i)));
    for (int i = 0; i < 40; ++i)
        rates.push_back(std::make_unique<RawHttpCall>(port, rate_request(), source(10, i)));

    auto all_finished = [](auto& calls) {
        return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c->finished(); });
    };
    bench_vendor::wait_for(
        [&] { return all_finished(logins) && all_finished(rates) && all_finished(wrong); }, 60000);
    trickle.stop();

    int served = 0;
    int errors = 0;
    double slowest_login = 0;
    double slowest_rate = 0;
    auto count = [&](auto& calls, bool well_behaved, double* slowest) {
        for (auto& c : calls) {
            const bool ok = c->answered() && c->status() == 200;
            if (c->answered()) ++served;
            if (!ok && (well_behaved || !c->answered())) ++errors;
            if (ok && slowest) *slowest = std::max(*slowest, double(c->answered_ms()));
        }
    };
    count(logins, true, &slowest_login);
    count(rates, true, &slowest_rate);
    count(wrong, false, nullptr);
    server.kill();
    server.waitForFinished(5000);

    ctx.report(QStringLiteral("vendor_load_clients"), 200, QStringLiteral("clients"));
    ctx.report(QStringLiteral("vendor_load_served"), served, QStringLiteral("requests"));
    ctx.report(QStringLiteral("vendor_load_errors"), errors, QStringLiteral("requests"));
    ctx.report(QStringLiteral("vendor_load_slowest_login_ms"), slowest_login, QStringLiteral("ms"));
    ctx.report(QStringLiteral("vendor_load_lone_login_ms"), lone_login, QStringLiteral("ms"));
    ctx.report(QStringLiteral("vendor_load_slowest_rate_ms"), slowest_rate, QStringLiteral("ms"));
    ctx.report(QStringLiteral("vendor_load_lone_rate_ms"), lone_rate, QStringLiteral("ms"));
}

const BenchRegistration registration(QStringLiteral("vendor_load"), bench_vendor_load);

} // namespace
