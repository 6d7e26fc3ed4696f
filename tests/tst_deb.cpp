// The Debian packages as CPack makes them from the built tree, checked with Debian's tools.
#include "run_command.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Serves both as part of the file names in deb() and as the expected Version field, so a package
// built with another version already fails in initTestCase().
const QString VERSION = QStringLiteral(VELMORA_VERSION);

// A tool that did not finish or returned an error gives an empty string, the same as no output.
// Callers have to check for empty before they conclude that something is absent.
QString dpkg_deb(const QStringList& arguments) {
    const auto result = testsupport::run_command(QStringLiteral("dpkg-deb"), arguments);
    return result.finished && result.exit_code == 0 ? result.output : QString();
}

// The package names in a Depends field, without versions.
QStringList depended_names(const QString& field) {
    // "libc6 (>= 2.36), libzint2.11" gives libc6 and libzint2.11. Of alternatives such as "a | b"
    // the first one alone is kept.
    QStringList names;
    // Trimming comes before the cut at the space: the item after a comma starts with one, and its
    // first section would be empty.
    for (const QString& item : field.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << item.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

} // namespace

// The packages are built once, in initTestCase(), and the other slots just read them through deb()
// and field(). Each pair of a _data slot and its test is run once per row.
class TestDeb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void control_fields_data();
    void control_fields();
    void dependencies_data();
    void dependencies();
    void contents_data();
    void contents();
    void desktop_entry_validates();
    void lintian_finds_no_error();

private:
    // Follows Debian's naming of name, version and architecture, as in velmora_1.0_amd64.deb for
    // version 1.0. Valid once initTestCase() has set arch_.
    QString deb(const QString& package) const {
        return QDir(out_.path())
            .filePath(QStringLiteral("%1_%2_%3.deb").arg(package, VERSION, arch_));
    }
    // Asked for a single field, dpkg-deb prints the value without its name, so trimming the line
    // end is enough to compare it. A missing field gives an empty string.
    QString field(const QString& package, const QString& name) const {
        return dpkg_deb({QStringLiteral("--field"), deb(package), name}).trimmed();
    }

    // Holds the built packages for the whole run and is deleted with the test object.
    QTemporaryDir out_;
    // Debian's own name for the architecture, such as amd64, as dpkg prints it.
    QString arch_;
};

// Qt Test runs this first and skips the other tests if a check here fails, so they may rely on
// both packages being there.
void TestDeb::initTestCase() {
    QVERIFY(out_.isValid());
    const auto arch =
        testsupport::run_command(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QVERIFY2(arch.finished && arch.exit_code == 0, qPrintable(arch.output));
    // The output ends in a line break, which would otherwise end up inside the file names made by
    // deb().
    arch_ = arch.output.trimmed();
    // From the tree the suite has just built: cpack runs its install rules, nothing is rebuilt.
    const auto made = testsupport::run_command(
        QStringLiteral(VELMORA_CPACK_COMMAND),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out_.path(),
         QStringLiteral("--config"),
         QDir(testsupport::build_dir()).filePath(QStringLiteral("CPackConfig.cmake"))});
    // The tool's output is the message, since a failing install rule is explained there and not by
    // the exit code.
    QVERIFY2(made.finished && made.exit_code == 0, qPrintable(made.output));
    // Success of cpack does not show that both packages came out, or under the names deb() builds.
    // The message gives the path looked for and then cpack's output, which tells what was written
    // instead.
    for (const QString& package : {QStringLiteral("velmora"), QStringLiteral("velmora-vendor")})
        QVERIFY2(QFileInfo::exists(deb(package)), qPrintable(deb(package) + "\n" + made.output));
}

void TestDeb::control_fields_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Three rows for each of the two packages, six in all. The names are C strings because
    // addRow() formats them with %s.
    for (const char* package : {"velmora", "velmora-vendor"}) {
        QTest::addRow("%s package", package) << package << "Package" << package;
        QTest::addRow("%s version", package) << package << "Version" << VERSION;
        // Adjacent literals are joined when compiling, so the address macro must expand to a
        // string literal.
        QTest::addRow("%s maintainer", package) << package << "Maintainer"
                                                << "Velmora <" VELMORA_SUPPORT_EMAIL_TEXT ">";
    }
}

void TestDeb::control_fields() {
    QFETCH(QString, package);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(field(package, name), value);
    // Checked in each row without a column of its own, because the value is known only at run
    // time. It also rules out a package marked "all".
    QCOMPARE(field(package, QStringLiteral("Architecture")), arch_);
}

// Rows with false guard against a dependency slipping in, for example by linking a library into
// the wrong program. A name ending in * is a prefix; the others must match whole.
void TestDeb::dependencies_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("depended_on");
    // Loaded as plug-ins at run time, so only named by hand.
    QTest::newRow("SQLite driver") << "velmora"
                                   << "libqt6sql6-sqlite" << true;
    QTest::newRow("MySQL driver") << "velmora"
                                  << "libqt6sql6-mysql" << true;
    // Found in the binary by dpkg-shlibdeps.
    QTest::newRow("Qt Widgets") << "velmora"
                                << "libqt6widgets6" << true;
    QTest::newRow("C library") << "velmora"
                               << "libc6" << true;
    QTest::newRow("Qt PrintSupport") << "velmora"
                                     << "libqt6printsupport6" << true;
    // The barcode library's package carries its version in its name (libzint2.11).
    QTest::newRow("barcode library") << "velmora"
                                     << "libzint*" << true;
    // The program needs neither the stand-in's HTTP server nor Qt Test.
    QTest::newRow("no HTTP server") << "velmora"
                                    << "libqt6httpserver6" << false;
    QTest::newRow("no Qt Test") << "velmora"
                                << "libqt6test6" << false;
    QTest::newRow("stand-in HTTP server") << "velmora-vendor"
                                          << "libqt6httpserver6" << true;
    QTest::newRow("stand-in SQLite driver") << "velmora-vendor"
                                            << "libqt6sql6-sqlite" << true;
    QTest::newRow("stand-in no Widgets") << "velmora-vendor"
                                         << "libqt6widgets6" << false;
}

void TestDeb::dependencies() {
    QFETCH(QString, package);
    QFETCH(QString, name);
    QFETCH(bool, depended_on);
    const QString depends = field(package, QStringLiteral("Depends"));
    // Without this a package with no Depends field, or a failed dpkg-deb, would pass the rows that
    // expect a name to be absent.
    QVERIFY(!depends.isEmpty());
    const QStringList names = depended_names(depends);
    // "libzint*" loses its star and then matches libzint2.11, so a new library version needs no
    // change here. For a plain name the whole list entry counts: libc6 is not satisfied by
    // libc6-dev.
    const bool found =
        name.endsWith(QLatin1Char('*'))
            ? std::any_of(names.begin(), names.end(),
                          [&](const QString& n) { return n.startsWith(name.chopped(1)); })
            : names.contains(name);
    QVERIFY2(found == depended_on, qPrintable(depends));
}

// Paths are written without a leading slash or "./", the form contents() reduces the listing to. A
// path with either would not be found, and a row expecting false would then pass for the wrong
// reason.
void TestDeb::contents_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("held");
    const char* velmora[] = {"usr/bin/velmora",
                             "usr/bin/velmora-backup",
                             "usr/share/man/man1/velmora-backup.1.gz",
                             "usr/share/applications/velmora.desktop",
                             "usr/share/icons/hicolor/256x256/apps/velmora.png",
                             "usr/share/icons/hicolor/48x48/apps/velmora.png",
                             "usr/share/velmora/velmora_logo_final.png",
                             "usr/share/velmora/web_portal/velmora_logo_final.png",
                             "usr/share/velmora/assets/arrow_down.png",
                             "usr/share/man/man1/velmora.1.gz",
                             "usr/share/doc/velmora/copyright",
                             "usr/share/doc/velmora/changelog.gz"};
    // The path is part of the row's name, so a failure tells which file is missing.
    for (const char* path : velmora)
        QTest::addRow("velmora %s", path) << "velmora" << path << true;
    // These three programs must stay out of the main package even though they belong to the same
    // project.
    QTest::newRow("program without stand-in") << "velmora"
                                              << "usr/bin/velmora-vendor" << false;
    QTest::newRow("program without tests") << "velmora"
                                           << "usr/bin/tst_install" << false;
    QTest::newRow("program without bench") << "velmora"
                                           << "usr/bin/velmora_bench" << false;
    QTest::newRow("stand-in") << "velmora-vendor"
                              << "usr/bin/velmora-vendor" << true;
    QTest::newRow("stand-in manual") << "velmora-vendor"
                                     << "usr/share/man/man1/velmora-vendor.1.gz" << true;
    QTest::newRow("stand-in copyright") << "velmora-vendor"
                                        << "usr/share/doc/velmora-vendor/copyright" << true;
    QTest::newRow("stand-in without program") << "velmora-vendor"
                                              << "usr/bin/velmora" << false;
    QTest::newRow("stand-in without logo") << "velmora-vendor"
                                           << "usr/share/velmora/velmora_logo_final.png" << false;
}

void TestDeb::contents() {
    QFETCH(QString, package);
    QFETCH(QString, path);
    QFETCH(bool, held);
    const QString listing = dpkg_deb({QStringLiteral("--contents"), deb(package)});
    // An empty listing would let the rows that expect absence pass.
    QVERIFY(!listing.isEmpty());
    QStringList paths;
    for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root  471 2026-01-01 00:00 ./usr/share/..."
        const int start = line.indexOf(QStringLiteral(" ./"));
        // Skips the three characters space, dot and slash, so the example line above yields
        // "usr/share/...". Directories keep their trailing slash, and a symbolic link keeps its "
        // -> target", so neither would equal a plain path in the table.
        if (start >= 0) paths << line.mid(start + 3);
    }
    // Compares whole entries: usr/bin/velmora is not found merely because usr/bin/velmora-vendor
    // is listed.
    QCOMPARE(paths.contains(path), held);
}

void TestDeb::desktop_entry_validates() {
    // Unpacking with -x installs nothing and needs no root rights; the files go away at the end of
    // the test.
    QTemporaryDir unpacked;
    QVERIFY(unpacked.isValid());
    const auto extracted = testsupport::run_command(
        QStringLiteral("dpkg-deb"),
        {QStringLiteral("-x"), deb(QStringLiteral("velmora")), unpacked.path()});
    QVERIFY2(extracted.finished && extracted.exit_code == 0, qPrintable(extracted.output));
    const QString validator = testsupport::find_program(QStringLiteral("desktop-file-validate"));
    // A missing tool fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (scripts/install-deps)");
    const auto result = testsupport::run_command(
        validator, {unpacked.filePath(QStringLiteral("usr/share/applications/velmora.desktop"))});
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    QVERIFY2(result.finished && result.exit_code == 0 && result.output.trimmed().isEmpty(),
             qPrintable(result.output));
}

// Both packages go into one run, and --no-cfg keeps a configuration file on the machine from
// changing the result.
void TestDeb::lintian_finds_no_error() {
    const QString lintian = testsupport::find_program(QStringLiteral("lintian"));
    QVERIFY2(!lintian.isEmpty(), "lintian is missing (scripts/install-deps)");
    const auto result = testsupport::run_command(lintian, {QStringLiteral("--no-cfg"),
                                                           deb(QStringLiteral("velmora")),
                                                           deb(QStringLiteral("velmora-vendor"))});
    QVERIFY2(result.finished, qPrintable(result.output));
    // Tags of severity error start with "E: "; warnings, which start with "W: ", are let through
    // by this loop.
    for (const QString& line : result.output.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QStringLiteral("E: ")), qPrintable(result.output));
    // Comes after the loop to catch a run that ended badly without printing an error tag, such as
    // one where lintian itself failed.
    QVERIFY2(result.exit_code == 0, qPrintable(result.output));
}

// Runs with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestDeb)
#include "tst_deb.moc"
