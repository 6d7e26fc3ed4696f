// The program as `cmake --install` lays it out, started from its installed place.
#include "run_command.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same file name is used in assets/, at both installed places and for the decoy, so a rename
// has to reach all of them together.
const QString LOGO = QStringLiteral("velmora_logo_final.png");

// Read from the environment of the test run. An unset variable gives an empty string, which QDir
// takes as the working directory, so the cases that use the source tree need it set.
QString source_dir() {
    return qEnvironmentVariable("VELMORA_SOURCE_DIR");
}

// A file that cannot be opened and an empty file both give an empty array. Callers that compare
// contents must check for emptiness first, or two missing files would count as equal.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "key=value" lines of a probe report.
QMap<QString, QString> read_report(const QString& path) {
    QMap<QString, QString> report;
    for (const QString& line : QString::fromUtf8(file_bytes(path)).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". Lines with no "="
        // (-1) or with nothing before it (0) are skipped, and a repeated key keeps its last value.
        if (eq > 0) report.insert(line.left(eq), line.mid(eq + 1));
    }
    return report;
}

// The value of a key in the [Desktop Entry] group.
QString desktop_value(const QString& path, const QString& key) {
    for (const QString& line : QString::fromUtf8(file_bytes(path)).split(QLatin1Char('\n'))) {
        // The "=" is part of the match, so "Name" does not pick up a "Name[tr]=" line; a
        // translated value is asked for with the key "Name[tr]". The first match is returned, and
        // an absent key gives an empty string.
        if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

// Installs the finished build once into a temporary prefix, then checks that tree from several
// sides: its files, icons and menu entry, and the program running from it with a probe plug-in
// that reports what it saw. The cases share this one tree, so a case that adds files to it has to
// take them out again. The build option cases stand apart: they configure the source tree into
// build folders of their own.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installed_files_data();
    void installed_files();
    void resources_are_the_shipped_files();
    void icons_match_their_folders();
    void desktop_entry();
    void program_finds_its_resources_data();
    void program_finds_its_resources();
    void build_options_data();
    void build_options();

private:
    // Only builds the path; whether anything is there is for the caller to check.
    QString installed(const QString& relative) const {
        return QDir(prefix_.path()).filePath(relative);
    }
    QString menu_command() const;

    // Created with the test object and deleted with it, so the installed tree lives through every
    // case and data row.
    QTemporaryDir prefix_;
};

// Qt Test runs this before the other cases and skips them if it fails, so they can rely on a
// complete install. The --prefix argument replaces the prefix the build was configured with.
void TestInstall::initTestCase() {
    QVERIFY(prefix_.isValid());
    const auto result =
        testsupport::run_command(QStringLiteral(VELMORA_CMAKE_COMMAND),
                                 {QStringLiteral("--install"), testsupport::build_dir(),
                                  QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY2(result.finished && result.exit_code == 0, qPrintable(result.output));
}

// Qt Test pairs this with installed_files() by the _data suffix and runs that case once per row.
// The column names and types must match its QFETCH lines.
void TestInstall::installed_files_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "bin/velmora" << true;
    QTest::newRow("stand-in") << "bin/velmora-vendor" << true;
    QTest::newRow("backup command") << "bin/velmora-backup" << true;
    QTest::newRow("backup manual page") << "share/man/man1/velmora-backup.1.gz" << false;
    QTest::newRow("logo") << "share/velmora/velmora_logo_final.png" << false;
    QTest::newRow("title bar logo") << "share/velmora/web_portal/velmora_logo_final.png" << false;
    QTest::newRow("menu entry") << "share/applications/velmora.desktop" << false;
    QTest::newRow("menu icon") << "share/icons/hicolor/48x48/apps/velmora.png" << false;
    QTest::newRow("manual page") << "share/man/man1/velmora.1.gz" << false;
    QTest::newRow("copyright") << "share/doc/velmora/copyright" << false;
}

void TestInstall::installed_files() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // Checked both ways: a program without the execute bit fails, and so does a data file that has
    // it.
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstall::resources_are_the_shipped_files() {
    // Every icon of assets/ lands under share/velmora/assets/, byte for byte; so does the logo
    // at the two places the windows read it from.
    const QDir assets(QDir(source_dir()).filePath(QStringLiteral("assets")));
    // Lists the files directly in assets/; subfolders are not entered.
    const QStringList names = assets.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    QStringList compared;
    for (const QString& name : names) {
        // The logo is expected at its two own places and not under share/velmora/assets/; every
        // other file has exactly one target.
        const QStringList targets =
            name == LOGO ? QStringList{QStringLiteral("share/velmora/") + LOGO,
                                       QStringLiteral("share/velmora/web_portal/") + LOGO}
                         : QStringList{QStringLiteral("share/velmora/assets/") + name};
        for (const QString& target : targets) {
            const QByteArray shipped = file_bytes(installed(target));
            QVERIFY2(!shipped.isEmpty(), qPrintable(target));
            QVERIFY2(shipped == file_bytes(assets.filePath(name)), qPrintable(target));
            compared << target;
        }
    }
    // Proves that the logo branch was taken. If assets/ no longer held a file of that name, the
    // loop would pass without ever comparing the logo.
    QVERIFY(compared.contains(QStringLiteral("share/velmora/") + LOGO));
}

void TestInstall::icons_match_their_folders() {
    const QDir hicolor(installed(QStringLiteral("share/icons/hicolor")));
    const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(sizes.contains(QStringLiteral("48x48")));
    // Anchored at both ends, so a folder not named width x height fails the case. The two captures
    // become the expected size: "48x48" asks for a 48 by 48 image.
    const QRegularExpression size_dir(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (const QString& size : sizes) {
        const auto match = size_dir.match(size);
        QVERIFY2(match.hasMatch(), qPrintable(size));
        const QImage icon(hicolor.filePath(size + QStringLiteral("/apps/velmora.png")));
        QVERIFY2(!icon.isNull(), qPrintable(size));
        QCOMPARE(icon.size(), QSize(match.captured(1).toInt(), match.captured(2).toInt()));
        // The round badge on a transparent ground.
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    }
}

void TestInstall::desktop_entry() {
    const QString entry = installed(QStringLiteral("share/applications/velmora.desktop"));
    const QString validator = testsupport::find_program(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (scripts/install-deps)");
    const auto result = testsupport::run_command(validator, {entry});
    // The output must be empty too, so a warning that leaves the exit code at 0 still fails.
    QVERIFY2(result.finished && result.exit_code == 0 && result.output.trimmed().isEmpty(),
             qPrintable(result.output));

    // A program that cannot be found gives an empty string here, which fails the comparison.
    QCOMPARE(menu_command(), installed(QStringLiteral("bin/velmora")));
    QCOMPARE(desktop_value(entry, QStringLiteral("Icon")), QStringLiteral("velmora"));
    const QStringList categories =
        desktop_value(entry, QStringLiteral("Categories")).split(QLatin1Char(';'));
    QVERIFY(categories.contains(QStringLiteral("Office")));
    QVERIFY(categories.contains(QStringLiteral("Finance")));
    for (const QString& key : {QStringLiteral("Name"), QStringLiteral("Comment")}) {
        QVERIFY2(!desktop_value(entry, key).isEmpty(), qPrintable(key));
        QVERIFY2(!desktop_value(entry, key + QStringLiteral("[tr]")).isEmpty(), qPrintable(key));
    }
}

// The program the menu entry's Exec line starts, found on a PATH led by the prefix's bin/.
QString TestInstall::menu_command() const {
    const QString exec = desktop_value(
        installed(QStringLiteral("share/applications/velmora.desktop")), QStringLiteral("Exec"));
    // Keeps the first word of the line, so arguments or field codes after the program name are
    // dropped: "velmora %U" would give "velmora".
    const QString program = exec.section(QLatin1Char(' '), 0, 0);
    // Given a folder list, findExecutable searches that list and not the environment's PATH, so a
    // copy installed elsewhere on the machine is not picked up by name.
    return QStandardPaths::findExecutable(program, {installed(QStringLiteral("bin"))});
}

// The layout selects which binary is started, and the other columns set up its surroundings or
// state the expected result. The starts column does both: with own_qt_plugins it also decides
// whether the platforms folder is filled.
void TestInstall::program_finds_its_resources_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("own_qt_plugins");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("finds_logo");
    QTest::addColumn<bool>("decoy_in_cwd");
    // The menu entry's command, under the prefix, on the system's Qt. The resource folder
    // comes before a logo of another size in the working directory.
    QTest::newRow("installed") << "installed" << false << true << true << true;
    // A package that brings its own Qt plug-ins: a qt.conf beside the program leads Qt away
    // from the system's, and the "platforms" folder of the resource folder is the only one.
    QTest::newRow("own platforms folder") << "installed" << true << true << true << false;
    // The same without that folder, to show that it is what lets the program start.
    QTest::newRow("own plug-ins, no platforms folder")
        << "installed" << true << false << false << false;
    // build/src/velmora: the files the build put beside it come before the working directory.
    QTest::newRow("build tree") << "build" << false << true << true << true;
    // A copy of the program with no resource folder anywhere: the windows go without.
    QTest::newRow("nothing to find") << "lone" << false << true << false << false;
}

void TestInstall::program_finds_its_resources() {
    QFETCH(QString, layout);
    QFETCH(bool, own_qt_plugins);
    QFETCH(bool, starts);
    QFETCH(bool, finds_logo);
    QFETCH(bool, decoy_in_cwd);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString program = menu_command();
    const QString platforms = installed(QStringLiteral("share/velmora/platforms"));
    const QString qt_conf = installed(QStringLiteral("bin/qt.conf"));
    // Set before the files are made, because a failing QVERIFY returns from the function at once.
    // A qt.conf left in the shared prefix would lead Qt astray in the rows that follow.
    auto cleanup = qScopeGuard([&] {
        QDir(platforms).removeRecursively();
        QFile::remove(qt_conf);
    });
    if (own_qt_plugins) {
        QFile conf(qt_conf);
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Text));
        // The no-plugins folder is never created, so Qt finds nothing at the place it is sent to.
        conf.write("[Paths]\nPlugins=" + QFile::encodeName(scratch.filePath("no-plugins")) + "\n");
    }
    if (own_qt_plugins && starts) {
        // Qt's own offscreen plug-in, copied as such a package would ship it.
        QVERIFY(QDir().mkpath(platforms));
        const QDir qt_platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                QStringLiteral("/platforms"));
        // The wildcard allows for the prefix and suffix of a library file, as in libqoffscreen.so.
        const QStringList offscreen =
            qt_platforms.entryList({QStringLiteral("*qoffscreen*")}, QDir::Files);
        QVERIFY2(!offscreen.isEmpty(), qPrintable(qt_platforms.path()));
        QVERIFY(QFile::copy(qt_platforms.filePath(offscreen.first()),
                            QDir(platforms).filePath(offscreen.first())));
    }
    if (layout == QLatin1String("build")) {
        program = QDir(testsupport::build_dir()).filePath(QStringLiteral("src/velmora"));
    } else if (layout == QLatin1String("lone")) {
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("lone/bin"))));
        program = scratch.filePath(QStringLiteral("lone/bin/velmora"));
        // QFile::copy carries the permissions over, which the execute check below depends on.
        QVERIFY(QFile::copy(installed(QStringLiteral("bin/velmora")), program));
    }
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    // An unrelated working directory, empty or with a logo the program must not pick.
    QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("cwd/web_portal"))));
    // The decoy goes to both relative places where the logo is installed below the resource
    // folder. The web_portal folder has to exist by now, since QImage::save does not create
    // folders.
    if (decoy_in_cwd) {
        QImage decoy(64, 64, QImage::Format_ARGB32);
        decoy.fill(Qt::red);
        for (const QString& at : {LOGO, QStringLiteral("web_portal/") + LOGO})
            QVERIFY(decoy.save(scratch.filePath(QStringLiteral("cwd/") + at)));
    }
    const QString report = scratch.filePath(QStringLiteral("report.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the developer's shell could supply a platform plug-in in the row that
    // must not start, and would upset the check for an empty path further down.
    env.remove(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELMORA_PROBE_PLUGIN_DIR));
    // Qt loads the generic plug-ins named here when the GUI application starts, so the probe gets
    // into the program without the program knowing of it. QT_PLUGIN_PATH tells Qt where to find
    // it.
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("velmoraprobe"));
    env.insert(QStringLiteral("VELMORA_PROBE_REPORT"), report);

    // Left alone, the program would wait at the login dialog for good.
    const auto result =
        testsupport::run_command(program, {}, scratch.filePath(QStringLiteral("cwd")), env, 60000);
    // Either way of ending badly is accepted; the message in the output then shows that the
    // missing plug-in was the reason.
    if (!starts) {
        // Qt gives up: no platform plug-in.
        QVERIFY2(!result.finished || result.exit_code != 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("no Qt platform plugin")),
                 qPrintable(result.output));
        return;
    }
    QVERIFY2(result.finished, qPrintable(result.output));
    // The probe pressed "Kapat" on the login dialog.
    QVERIFY2(result.exit_code == 0, qPrintable(result.output));

    const QMap<QString, QString> seen = read_report(report);
    // A missing report reads as an empty map. Without this check it would look like a program that
    // showed no dialog.
    QVERIFY2(!seen.isEmpty(), "the probe plug-in was not loaded");
    QCOMPARE(seen.value(QStringLiteral("login_dialog")), QStringLiteral("shown"));
    const QSize logo = QImage(QDir(source_dir()).filePath(QStringLiteral("assets/") + LOGO)).size();
    // The expected size follows the source image: a 400x200 logo would have to appear as 130x65.
    const QSize login_logo = logo.scaled(130, 130, Qt::KeepAspectRatio);
    QCOMPARE(seen.value(QStringLiteral("splash_logo")),
             finds_logo ? QStringLiteral("160x160") : QStringLiteral("none"));
    QCOMPARE(seen.value(QStringLiteral("login_logo")),
             finds_logo ? QStringLiteral("%1x%2").arg(login_logo.width()).arg(login_logo.height())
                        : QStringLiteral("none"));

    const QString plugin_file = seen.value(QStringLiteral("platform_plugin_file"));
    QVERIFY2(!plugin_file.isEmpty(), "no platform plug-in mapped");
    if (own_qt_plugins) {
        // Canonical paths on both sides, since the temporary folder may be reached through a
        // symbolic link. The folder must still exist here, because a missing one gives an empty
        // canonical path.
        const QString canonical_platforms = QFileInfo(platforms).canonicalFilePath();
        QCOMPARE(QFileInfo(seen.value(QStringLiteral("platform_plugin_path"))).canonicalFilePath(),
                 canonical_platforms);
        QCOMPARE(QFileInfo(plugin_file).canonicalPath(), canonical_platforms);
    } else {
        // A development tree or a package without a "platforms" folder sets nothing.
        QCOMPARE(seen.value(QStringLiteral("platform_plugin_path")), QString());
        // The plug-in in use must come from outside the installed tree.
        QVERIFY2(!plugin_file.startsWith(prefix_.path()), qPrintable(plugin_file));
    }
}

void TestInstall::build_options_data() {
    QTest::addColumn<QString>("tests");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<bool>("configures");
    QTest::newRow("program alone") << "OFF"
                                   << "OFF" << true;
    QTest::newRow("program and stand-in") << "OFF"
                                          << "ON" << true;
    QTest::newRow("tests without the stand-in") << "ON"
                                                << "OFF" << false;
}

// Configures only and compiles nothing. Each row has a fresh build folder, so no cached option
// carries over from another row or from the build under test.
void TestInstall::build_options() {
    QFETCH(QString, tests);
    QFETCH(QString, vendor);
    QFETCH(bool, configures);
    QTemporaryDir build;
    QVERIFY(build.isValid());
    QStringList arguments{QStringLiteral("-S"),
                          source_dir(),
                          QStringLiteral("-B"),
                          build.path(),
                          QStringLiteral("-G"),
                          QStringLiteral(VELMORA_CMAKE_GENERATOR),
                          QStringLiteral("-DVELMORA_BUILD_TESTS=") + tests,
                          QStringLiteral("-DVELMORA_BUILD_VENDOR=") + vendor};
    // What is turned off must not even be looked for: these Qt modules then count as absent.
    if (tests == QLatin1String("OFF"))
        arguments << QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON");
    // CMake treats a package disabled this way as not found, so a required search for it would
    // stop the configuration and fail the row.
    if (vendor == QLatin1String("OFF"))
        arguments << QStringLiteral("-DCMAKE_DISABLE_FIND_PACKAGE_Qt6HttpServer=ON");
    const auto result = testsupport::run_command(QStringLiteral(VELMORA_CMAKE_COMMAND), arguments);
    QVERIFY(result.finished);
    QVERIFY2((result.exit_code == 0) == configures, qPrintable(result.output));
    if (!configures) {
        // The message ties the failure to the refused combination; a configuration that broke for
        // another reason does not pass.
        QVERIFY2(result.output.contains(QStringLiteral("VELMORA_BUILD_TESTS needs")),
                 qPrintable(result.output));
        return;
    }
    // CMake writes this list of target folders when it generates the build, so the targets can be
    // checked without building them.
    const QString targets = QString::fromUtf8(file_bytes(
        QDir(build.path()).filePath(QStringLiteral("CMakeFiles/TargetDirectories.txt"))));
    QVERIFY(targets.contains(QStringLiteral("/src/CMakeFiles/velmora.dir")));
    QCOMPARE(targets.contains(QStringLiteral("/velmora-vendor.dir")), vendor == "ON");
    // Matching from the build folder's full path keeps a "tests" or "bench" elsewhere in the path
    // from counting.
    QVERIFY(!targets.contains(build.path() + QStringLiteral("/tests/")));
    QVERIFY(!targets.contains(build.path() + QStringLiteral("/bench/")));
}

// The test itself needs no display: QImage works without a GUI application, and the program's
// windows open in a process of their own.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
