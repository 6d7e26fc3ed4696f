#include "bench_registry.h"
#include "database/db_url.h"
#include "ui/custom_message_box.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

std::vector<BenchCase>& bench_cases() {
    static std::vector<BenchCase> cases;
    return cases;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Database servers are checked against VELMORA_CA_FILE when given, as on a workstation.
    DbUrl::set_tls_defaults({qEnvironmentVariable("VELMORA_CA_FILE"), false});
    QCommandLineParser parser;
    parser.setApplicationDescription("Velmora benchmarks: one 'name: value unit' line per figure");
    parser.addHelpOption();
    QCommandLineOption filter("filter", "Run only cases whose names match REGEX.", "REGEX");
    QCommandLineOption mysql("mysql", "Also run the MariaDB figures against URL.", "URL");
    QCommandLineOption galera("galera",
                              "Also run the Galera figures against the three nodes' server URLs "
                              "(space-separated).",
                              "URLS");
    parser.addOption(filter);
    parser.addOption(mysql);
    parser.addOption(galera);
    parser.process(app);

    const QRegularExpression re(parser.isSet(filter) ? parser.value(filter) : QStringLiteral("."));
    QTemporaryDir work;
    BenchContext ctx;
    ctx.mysql_url = parser.value(mysql);
    ctx.galera_urls = parser.value(galera).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ctx.work_dir = work.path();
    ctx.report = [](const QString& name, double value, const QString& unit) {
        std::printf("%s: %.3f %s\n", qPrintable(name), value, qPrintable(unit));
        std::fflush(stdout);
    };
    // Nobody is there to press a button: a box a figure runs into goes to standard error
    // with its first button pressed, and the run carries on.
    CustomMessageBox::set_answerer([](CustomMessageBox& box) -> std::optional<QString> {
        std::fprintf(stderr, "velmora_bench: message box \"%s\": %s\n", qPrintable(box.title()),
                     qPrintable(box.message().simplified()));
        return box.buttons().value(0);
    });
    for (const BenchCase& c : bench_cases()) {
        if (!re.match(c.name).hasMatch()) continue;
        c.run(ctx);
    }
    return 0;
}
