// The data generator (velmora_gen, which also fills the demo shop) on SQLite and MariaDB,
// run as the demo runs it and read back with plain SQL: the stock entry's own barcode
// prefixes, purities that belong to their categories, prices that follow a gold rate and
// account balances a customer could have.
#include "domain/stock_rules.h"
#include "run_command.h"
#include "tst_database_fixture.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// What a piece of each category is made of (the stock entry's purity choices).
const QHash<QString, QList<double>>& purities_of() {
    static const QHash<QString, QList<double>> table = {
        {QStringLiteral("Bilezik"), {0.916}},
        {QStringLiteral("Alyans"), {0.585}},
        {QStringLiteral("Has Altın"), {0.995}},
        {QStringLiteral("Sarrafiye"), {0.916}},
        {QStringLiteral("Yüzük"), {0.585, 0.75}},
        {QStringLiteral("Kolye"), {0.585, 0.75}},
        {QStringLiteral("Küpe"), {0.585, 0.75}},
        {QStringLiteral("Zincir"), {0.585, 0.75, 0.916}},
        {QStringLiteral("Set"), {0.585, 0.75}},
        {QStringLiteral("Bileklik"), {0.585, 0.75}},
        {QStringLiteral("Saat"), {0.585, 0.75}},
        {QStringLiteral("Hurda Altın"), {0.585, 0.75, 0.916}},
        {QStringLiteral("Diğer"), {0.333, 0.585}},
    };
    return table;
}

QString carat_of(double purity) {
    if (qFuzzyCompare(purity, 0.916)) return QStringLiteral("22 Ayar");
    if (qFuzzyCompare(purity, 0.75)) return QStringLiteral("18 Ayar");
    if (qFuzzyCompare(purity, 0.585)) return QStringLiteral("14 Ayar");
    if (qFuzzyCompare(purity, 0.333)) return QStringLiteral("8 Ayar");
    return QStringLiteral("24 Ayar");
}

bool one_of(double value, const QList<double>& allowed) {
    for (double a : allowed)
        if (std::abs(value - a) < 1e-9) return true;
    return false;
}

// A gram of fine gold in lira over the generated year, from a third below the stand-in's rate
// up to it; a coin's premium over its gold stays under twice that.
constexpr double LOWEST_HAS = 1900.0;
constexpr double HIGHEST_HAS = 3000.0;

} // namespace

class TstDemoData : public QObject {
    Q_OBJECT
private slots:
    void demo_shop_data() { VELMORA_BACKEND_ROWS(); }
    void demo_shop();

private:
    // Runs the generator with the demo's sizes into the fixture's database.
    static testsupport::CommandResult generate(const DbFixture& fx, const QStringList& sizes);
};

testsupport::CommandResult TstDemoData::generate(const DbFixture& fx, const QStringList& sizes) {
    const QString program =
        qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/bench/velmora_gen");
    QStringList args;
    if (fx.mysql)
        args << QStringLiteral("--mysql") << fx.url;
    else
        args << QStringLiteral("--sqlite") << fx.url.mid(QStringLiteral("sqlite:///").size());
    return testsupport::run_command(program, args + sizes);
}

void TstDemoData::demo_shop() {
    OPEN_BACKEND(fx);
    // The sizes scripts/run gives, and more customers and sales to see more values.
    const testsupport::CommandResult run =
        generate(fx, {"--shops", "2", "--products-per-shop", "300", "--sales", "200", "--customers",
                      "60", "--transactions-per-customer", "6", "--seed", "7"});
    QVERIFY2(run.finished && run.exit_code == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains("622 products, 200 sales, 600 sale items, 60 customers, 360 "
                                 "transactions"),
             qPrintable(run.output));

    const QRegularExpression ascii_code(QStringLiteral("^[A-Z]{2,3}-[0-9]+$"));
    const QList<QVariantList> products =
        fx.rows(QStringLiteral("SELECT shop_id, barcode, name, category, weight_gr, base_purity, "
                               "labor_milyem, stock_quantity FROM products"));
    QCOMPARE(products.size(), 622);
    QSet<QString> codes;
    for (const QVariantList& p : products) {
        const QString code = p[1].toString();
        const QString name = p[2].toString();
        const QString category = p[3].toString();
        const double weight = p[4].toDouble();
        const double purity = p[5].toDouble();
        const double labor = p[6].toDouble();
        const QString where = code + QLatin1Char(' ') + name;
        QVERIFY2(ascii_code.match(code).hasMatch(), qPrintable(where));
        QVERIFY2(!codes.contains(p[0].toString() + code), qPrintable(where));
        codes.insert(p[0].toString() + code);
        QVERIFY2(purities_of().contains(category), qPrintable(where));
        QVERIFY2(one_of(purity, purities_of().value(category)), qPrintable(where));
        QVERIFY2(weight > 0.0 && weight <= 100.0, qPrintable(where));
        QVERIFY2(p[7].toInt() >= 0, qPrintable(where));
        if (category == QLatin1String("Sarrafiye")) continue;
        QVERIFY2(code.startsWith(stock_rules::barcode_prefix(category) + QLatin1Char('-')), qPrintable(where));
        QVERIFY2(name.startsWith(carat_of(purity)), qPrintable(where));
        const bool plain_gold =
            category.contains(QLatin1String("Has")) || category.contains(QLatin1String("Hurda"));
        QVERIFY2(plain_gold ? labor == 0.0 : labor > 0.0 && labor <= 0.3, qPrintable(where));
    }

    // Each line's price over its fine gold (and labour, when sold) is the day's gold rate.
    const QList<QVariantList> lines = fx.rows(QStringLiteral(
        "SELECT s.transaction_type, i.snapshot_price_per_unit, p.category, p.weight_gr, "
        "p.base_purity, p.labor_milyem FROM sale_items i JOIN sales s ON s.id = i.sale_id "
        "JOIN products p ON p.id = i.product_id"));
    QCOMPARE(lines.size(), 600);
    for (const QVariantList& l : lines) {
        const bool sale = l[0].toString() == QLatin1String("SALE");
        const QString category = l[2].toString();
        const double unit = l[1].toDouble();
        const double weight = l[3].toDouble();
        const double purity = l[4].toDouble();
        // A coin is priced against the gold in it, with the coin's own premium.
        const double gold = category == QLatin1String("Sarrafiye")
                                ? weight * purity
                                : weight * (purity + (sale ? l[5].toDouble() : 0.0));
        const double rate = unit / gold;
        QVERIFY2(rate >= LOWEST_HAS && rate <= HIGHEST_HAS * 2.0,
                 qPrintable(QStringLiteral("%1 %2: %3 TL for %4 g")
                                .arg(l[0].toString(), category)
                                .arg(unit)
                                .arg(gold)));
    }
    // Each sale's total is its lines.
    QCOMPARE(fx.scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM sales s WHERE ABS(s.total_amount_tl - (SELECT "
                           "SUM(i.snapshot_price_per_unit * i.quantity) FROM sale_items i WHERE "
                           "i.sale_id = s.id)) > 0.05"))
                 .toInt(),
             0);

    // A customer's lira balance is its lira debts less its payments, and no account is
    // paid beyond what was owed in any unit.
    const QList<QVariantList> customers =
        fx.rows(QStringLiteral("SELECT id, current_balance, phone FROM customers"));
    QCOMPARE(customers.size(), 60);
    for (const QVariantList& c : customers) {
        QVERIFY2(
            QRegularExpression(QStringLiteral("^05[0-9]{9}$")).match(c[2].toString()).hasMatch(),
            qPrintable(c[2].toString()));
        const QList<QVariantList> entries = fx.rows(
            QStringLiteral("SELECT transaction_type, amount, currency FROM customer_transactions "
                           "WHERE customer_id = ? ORDER BY date, id"),
            {c[0]});
        QHash<QString, double> owed;
        for (const QVariantList& e : entries) {
            const double amount = e[1].toDouble();
            QVERIFY(amount > 0.0);
            owed[e[2].toString()] += e[0].toString() == QLatin1String("DEBT") ? amount : -amount;
            QVERIFY2(owed.value(e[2].toString()) > -0.005,
                     qPrintable(QStringLiteral("customer %1 paid more %2 than owed")
                                    .arg(c[0].toString(), e[2].toString())));
        }
        QVERIFY2(std::abs(c[1].toDouble() - owed.value(QStringLiteral("TL"))) < 0.01,
                 qPrintable(c[0].toString()));
    }
}

QTEST_GUILESS_MAIN(TstDemoData)
#include "tst_demo_data.moc"
