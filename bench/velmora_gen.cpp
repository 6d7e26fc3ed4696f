// velmora_gen: fills an SQLite file or a MariaDB database with generated shops, products,
// coins, sales with items and customers with transactions, and prints how long it took.
//
//   velmora_gen --sqlite bench.db --shops 5 --products-per-shop 2000 --sales 10000
//   velmora_gen --mysql mysql://user:pass@127.0.0.1:3306/velmora_bench --customers 500
//   velmora_gen --sqlite big.db --sales 333334 --days 730   (1,000,000 sale items, two years)
//   velmora_gen --sqlite huge.db --shops 4 --sales 1666667 --days 730 --customers 1000000
//       (5,000,000 sale items and a million customers: a couple of minutes on either backend;
//        the history goes in chunks of one transaction each and its indexes are built at the end)

#include "bench_support.h"
#include "database/db_url.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <iterator>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Database servers are checked against VELMORA_CA_FILE when given, as on a workstation.
    DbUrl::set_tls_defaults({qEnvironmentVariable("VELMORA_CA_FILE"), false});
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora data generator"));
    parser.addHelpOption();
    struct IntOption {
        const char* name;
        const char* help;
        int value;
    };
    IntOption ints[] = {{"shops", "Number of shops.", 5},
                        {"products-per-shop", "Worked pieces per shop.", 2000},
                        {"coins", "Coin products per shop.", 11},
                        {"sales", "Sales and buy-backs in all.", 1000},
                        {"items-per-sale", "Lines per sale.", 3},
                        {"customers", "Customers in all.", 100},
                        {"transactions-per-customer", "Debts and payments per customer.", 5},
                        {"seed", "Seed of the random source.", 1},
                        {"days", "Days back over which the sales are spread.", 365}};
    QList<QCommandLineOption> int_options;
    for (const IntOption& o : ints) {
        int_options.append(QCommandLineOption(QString::fromLatin1(o.name),
                                              QString::fromLatin1(o.help), QStringLiteral("N"),
                                              QString::number(o.value)));
        parser.addOption(int_options.last());
    }
    QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite file to fill."),
                              QStringLiteral("FILE"));
    QCommandLineOption mysql(QStringLiteral("mysql"),
                             QStringLiteral("MariaDB URL mysql://user:pass@host:port/name; the "
                                            "database is created when missing."),
                             QStringLiteral("URL"));
    parser.addOption(sqlite);
    parser.addOption(mysql);
    parser.process(app);

    constexpr int N_INTS = int(std::size(ints));
    int values[N_INTS];
    for (int i = 0; i < N_INTS; ++i) {
        bool ok = false;
        values[i] = parser.value(int_options[i]).toInt(&ok);
        if (!ok || values[i] < 0) {
            std::fprintf(stderr, "velmora_gen: --%s needs a whole number >= 0\n", ints[i].name);
            return 2;
        }
    }
    if (parser.isSet(sqlite) == parser.isSet(mysql)) {
        std::fprintf(stderr, "velmora_gen: give exactly one of --sqlite FILE and --mysql URL\n");
        return 2;
    }

    QString url;
    if (parser.isSet(sqlite)) {
        url = QStringLiteral("sqlite:///") + QFileInfo(parser.value(sqlite)).absoluteFilePath();
    } else {
        url = parser.value(mysql);
        try {
            const QString name = DbUrl::parse(url).database;
            if (!bench_support::detail::plain_name(name)) {
                std::fprintf(stderr, "velmora_gen: the database name must be letters, digits "
                                     "and _\n");
                return 2;
            }
            const QString error = bench_support::detail::server_exec(
                url, QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4")
                         .arg(name));
            if (!error.isEmpty()) {
                std::fprintf(stderr, "velmora_gen: %s\n", qPrintable(error));
                return 1;
            }
        } catch (const DatabaseError& e) {
            std::fprintf(stderr, "velmora_gen: %s\n", qPrintable(e.text()));
            return 2;
        }
    }

    bench_support::GenOptions o;
    o.shops = values[0];
    o.products_per_shop = values[1];
    o.coins = values[2];
    o.sales = values[3];
    o.items_per_sale = values[4];
    o.customers = values[5];
    o.transactions_per_customer = values[6];
    o.seed = quint32(values[7]);
    o.days = values[8];
    try {
        const bench_support::GenStats st = bench_support::generate_data(url, o);
        db_manager.get_session().close();
        std::printf("velmora_gen: %lld products, %lld sales, %lld sale items, %lld customers, "
                    "%lld transactions into %s in %.1f ms\n",
                    st.products, st.sales, st.items, st.customers, st.transactions,
                    qPrintable(db_manager.display_url()), st.ms);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "velmora_gen: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
