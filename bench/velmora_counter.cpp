// velmora_counter: one sales counter of its own (one process, one database manager) storing
// checkouts of the shop's pieces back to back, for the cluster tests and the throughput figures.
//
//   velmora_counter --seed N --count N [--lines N]      (database URL on standard input)
//
// Every checkout is a random cart of the products of shop 1, in a random order, sale or
// buy-back, stored as the counter page stores it: under the exactly-once rule with a key made
// for the cart. A checkout that fails is tried again with the same cart and key, as a cashier
// presses the button again after the error box. One JSON line per outcome on standard output:
//
//   {"sale":ID,"type":"SALE","short":["name",...],"lines":[[product_id,qty,price],...]}
//   {"failed":"TEXT"}
//
// Exit status 0 when COUNT checkouts are stored, 1 when one of them still fails after many
// tries, 2 on a wrong call.

#include "database/db_connection.h"
#include "database/db_url.h"
#include "database/queries.h"
#include "database/write_once.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int MAX_TRIES = 500;

void print_json(const QJsonObject& o) {
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Database servers are checked against VELMORA_CA_FILE when given, as on a workstation.
    DbUrl::set_tls_defaults({qEnvironmentVariable("VELMORA_CA_FILE"), false});
    QCommandLineParser cli;
    cli.addOptions({{"seed", "random seed", "N", "1"},
                    {"count", "checkouts to store", "N", "100"},
                    {"lines", "most lines per cart", "N", "4"}});
    cli.process(app);
    const int count = cli.value("count").toInt();
    const int max_lines = std::max(1, cli.value("lines").toInt());
    // The URL holds the password, so it stays off the command line that every user can see.
    QTextStream in(stdin);
    const QString url = in.readLine().trimmed();
    if (url.isEmpty() || count < 0) {
        std::fputs("usage: velmora_counter --seed N --count N [--lines N] < URL\n", stderr);
        return 2;
    }

    QRandomGenerator rng(cli.value("seed").toUInt());
    try {
        db_manager.init_db(url);
        db_manager.set_shop_id(1);
        Session& s = SessionLocal();
        const QVector<Product> pieces = queries::products_of_shop(s);
        if (pieces.isEmpty()) throw DatabaseError(QStringLiteral("the shop has no products"));

        for (int n = 0; n < count; ++n) {
            QVector<Product> cart = pieces;
            std::shuffle(cart.begin(), cart.end(), rng);
            cart.resize(1 + rng.bounded(int(std::min<qsizetype>(cart.size(), max_lines))));
            const QString type =
                rng.bounded(2) ? QStringLiteral("SALE") : QStringLiteral("PURCHASE");
            QVector<queries::CheckoutLine> lines;
            double total = 0;
            QJsonArray sent;
            for (const Product& p : cart) {
                const int quantity = 1 + int(rng.bounded(3));
                const double price = 100.0 + rng.bounded(100);
                lines.append({p.id, p.barcode, p.name, quantity, price});
                total += quantity * price;
                sent.append(QJsonArray{p.id, quantity, price});
            }
            const QString key = new_operation_key();
            for (int tries = 1;; ++tries) {
                try {
                    const queries::CheckoutResult r = queries::record_checkout_once(
                        s, key, *transaction_mode_from_text(type), 1, total, lines);
                    print_json({{"sale", r.sale_id},
                                {"type", type},
                                {"short", QJsonArray::fromStringList(r.short_stock_names)},
                                {"lines", sent}});
                    break;
                } catch (const DatabaseError& e) {
                    print_json({{"failed", e.text()}});
                    if (tries == MAX_TRIES) return 1;
                }
            }
        }
        s.close();
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "velmora_counter: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
