// Barcode labels without a page: the symbol and label layout, read back by zbarimg; the
// fonts and their fallback; codes Code 128 cannot encode.
#include "domain/label_layout.h"
#include "services/barcode_manager.h"
#include "test_support.h"
#include "tst_stock_oracles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// These tests draw barcode labels as PNG files and read them back, both pixel by pixel and through
// zbarimg, so a label passes only if an independent decoder sees the code. Most tests call
// BarcodeManager with a path inside a QTemporaryDir of their own, then inspect the returned path,
// the file and sometimes the captured output. The name-cutting test checks label_layout alone,
// without drawing anything. The font folders are state shared through BarcodeManager, so they are
// reset after each test.
class TstStockLabels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this after every test function and every data row, failed ones included.
    // Without it, font folders set by one test would still be in force in the next, when the
    // temporary folder they name is already deleted.
    void cleanup() { BarcodeManager::set_font_dirs({}); }
    void label_reads_back_data();
    void label_reads_back();
    void label_layout_places_symbol_under_text();
    void name_cut_to_25_characters_data();
    void name_cut_to_25_characters();
    void default_path_in_temp_folder();
    void unencodable_code_writes_nothing_data();
    void unencodable_code_writes_nothing();
    void file_replaced_whole();
    void arial_found_by_file_name();
    void missing_arial_falls_back();
};

void TstStockLabels::initTestCase() {
    // A failure here stops Qt Test from running the test functions at all, so a missing tool shows
    // up as one clear message instead of a string of decoding failures.
    QVERIFY2(stocktest::tools_present(), "zbarimg and pdftoppm are needed (scripts/install-deps)");
}

void TstStockLabels::label_reads_back_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("piece") << QStringLiteral("BLZ-48213");
    QTest::newRow("coin") << QStringLiteral("SAR-1000");
    QTest::newRow("fixed coin code") << QStringLiteral("CY-1");
    // Lower case, a run of digits and a space in one code: the symbol must carry the text exactly
    // as given, with no folding to capitals and no trimming.
    QTest::newRow("lower case and digits") << QStringLiteral("oth-99999 x");
}

void TstStockLabels::label_reads_back() {
    QFETCH(QString, code);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.png"));
    // On success the call returns the path it wrote, which is what callers use to find the file.
    QCOMPARE(BarcodeManager::generate_barcode_image(code, QStringLiteral("22 Ayar Burma Bilezik"),
                                                    QStringLiteral("12.50gr"), path),
             path);
    const QImage label(path);
    QVERIFY(!label.isNull());
    // Comparing with a one-element list also demands that zbarimg finds exactly one symbol in the
    // label.
    QCOMPARE(stocktest::zbar_decode(path), QStringList{code});
}

void TstStockLabels::label_layout_places_symbol_under_text() {
    QString error;
    const QImage symbol = BarcodeManager::render_code128(QStringLiteral("BLZ-12345"), &error);
    // The sizes below follow from 300 dots per 25.4 mm: 4 mm gives 47.2, rounded to 47 pixels, and
    // 1.5 mm gives 17.7, rounded to 18.
    QVERIFY2(!symbol.isNull(), qPrintable(error));
    // 300 dpi: 4 mm bars are 47 pixels high, 1.5 mm quiet zones 18 pixels wide, white.
    QCOMPARE(symbol.height(), 47);
    // Row 20 lies well inside the 47 rows of bars, so a white pixel there belongs to the quiet
    // zone. The second check mirrors the first: x = 0 tests the last column, x = 17 the eighteenth
    // from the right.
    for (int x = 0; x < 18; ++x) {
        QCOMPARE(symbol.pixelColor(x, 20), QColor(Qt::white));
        QCOMPARE(symbol.pixelColor(symbol.width() - 1 - x, 20), QColor(Qt::white));
    }
    QCOMPARE(symbol.pixelColor(18, 20), QColor(Qt::black)); // the start character's first bar

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.png"));
    QVERIFY(!BarcodeManager::generate_barcode_image(QStringLiteral("BLZ-12345"),
                                                    QStringLiteral("Yüzük"),
                                                    QStringLiteral("0.00gr"), path)
                 .isEmpty());
    QImage label(path);
    // The label is as wide as the symbol and 25 rows higher: 24 rows of text band above and one
    // white row below, so 47 becomes 72.
    QCOMPARE(label.size(), QSize(symbol.width(), symbol.height() + 25));
    // A PNG may load in another pixel format; converting gives opaque colour values that can be
    // compared directly with those of the symbol.
    label = label.convertToFormat(QImage::Format_RGB32);
    // The symbol pasted at (0, 24), row by row; the last row white.
    for (int y = 0; y < symbol.height(); ++y)
        for (int x = 0; x < symbol.width(); ++x)
            if (label.pixel(x, y + 24) != symbol.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
    for (int x = 0; x < label.width(); ++x)
        QCOMPARE(label.pixelColor(x, label.height() - 1), QColor(Qt::white));
    // Text in the band above: some dark pixel in each line's rows.
    auto dark_in_rows = [&](int from, int to) {
        // The range is half open, so rows 2 to 12 and 12 to 24 do not overlap. Text edges may be
        // smoothed to grey, hence a threshold of 128 instead of a test for pure black.
        for (int y = from; y < to; ++y)
            for (int x = 0; x < label.width(); ++x)
                if (qGray(label.pixel(x, y)) < 128) return true;
        return false;
    };
    // The name starts at row 2 and the weight and code line at row 12, the same positions
    // label_layout reports. Each band is checked by itself, so one missing line cannot be hidden
    // by the other.
    QVERIFY(dark_in_rows(2, 12));
    QVERIFY(dark_in_rows(12, 24));
}

void TstStockLabels::name_cut_to_25_characters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    // One character over the limit: only the Z goes, and no ellipsis is added.
    QTest::newRow("26 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                   << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    QTest::newRow("exactly 25") << QStringLiteral("22 Ayar Burma Bilezik 123")
                                << QStringLiteral("22 Ayar Burma Bilezik 123");
    // The limit counts characters, not UTF-8 bytes: the accented letters take two bytes each, yet
    // 25 of them and their neighbours stay, up to "İğ".
    QTest::newRow("Turkish letters") << QStringLiteral("Şık Çiçekli Üçlü Gümüş İğne Ş")
                                     << QStringLiteral("Şık Çiçekli Üçlü Gümüş İğ");
    // Each ring takes two UTF-16 units, so cutting a QString at 25 units would leave twelve rings
    // and half of a thirteenth. The cut has to count code points.
    QTest::newRow("surrogate pair kept whole") << QStringLiteral("💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍")
                                               << QStringLiteral("💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍💍");
    QTest::newRow("empty") << QString() << QString();
}

void TstStockLabels::name_cut_to_25_characters() {
    QFETCH(QString, name);
    QFETCH(QString, line);
    // The layout needs just the symbol's size and the texts, so a made-up 200 by 47 symbol is
    // enough. The expected height is 47 + 25 = 72, and the positions and the detail line stay the
    // same for every name, the empty one included.
    const LabelLayout l =
        label_layout(QSize(200, 47), name, QStringLiteral("0.00gr"), QStringLiteral("BLZ-10000"));
    QCOMPARE(l.name_line, line);
    QCOMPARE(l.detail_line, QStringLiteral("0.00gr - BLZ-10000"));
    QCOMPARE(l.size, QSize(200, 72));
    QCOMPARE(l.symbol_at, QPoint(0, 24));
    QCOMPARE(l.name_at, QPoint(2, 2));
    QCOMPARE(l.detail_at, QPoint(2, 12));
}

void TstStockLabels::default_path_in_temp_folder() {
    // A temporary folder of this test's own, so that no other test writes the same file.
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    // A failing QCOMPARE returns from the function at once, so the variable is restored by a guard
    // and not by a last statement. Being declared after tmp, the guard runs before the folder is
    // removed.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", saved); });
    // Confirms that Qt follows the changed variable before the expected path is built on it.
    QCOMPARE(QDir::tempPath(), QDir(tmp.path()).canonicalPath());
    const QString expected = QDir(QDir::tempPath()).filePath(QStringLiteral("velmora_barcode.png"));
    QFile::remove(expected);
    // Called without a path, the function must fall back to the fixed file name in the temporary
    // folder and return that full path.
    QCOMPARE(BarcodeManager::generate_barcode_image(
                 QStringLiteral("KLY-55555"), QStringLiteral("Kolye"), QStringLiteral("3.20gr")),
             expected);
    QCOMPARE(stocktest::zbar_decode(expected), QStringList{QStringLiteral("KLY-55555")});
}

void TstStockLabels::unencodable_code_writes_nothing_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("path");
    // İ is U+0130, above the Latin-1 limit of U+00FF, so a single such letter makes the whole code
    // fail.
    QTest::newRow("outside Latin-1") << QStringLiteral("BLZ-İ1") << QStringLiteral("label.png");
    QTest::newRow("emoji") << QStringLiteral("💍") << QStringLiteral("label.png");
    QTest::newRow("empty code") << QString() << QStringLiteral("label.png");
    // Here the code itself is fine and the failure comes from saving: the parent folders do not
    // exist.
    QTest::newRow("unwritable path")
        << QStringLiteral("BLZ-10000") << QStringLiteral("no/such/folder/label.png");
}

void TstStockLabels::unencodable_code_writes_nothing() {
    QFETCH(QString, code);
    QFETCH(QString, path);
    QTemporaryDir dir;
    const QString full = dir.filePath(path);
    // The capture must start before the call, since the error message is printed during it.
    testsupport::StdoutCapture capture;
    const QString written = BarcodeManager::generate_barcode_image(code, QStringLiteral("Yüzük"),
                                                                   QStringLiteral("1.00gr"), full);
    const QString out = testsupport::program_output(capture);
    // Failure has three signs that must agree: an empty return value, no file at the path, and
    // exactly one line of output with the error prefix.
    QCOMPARE(written, QString());
    QVERIFY(!QFile::exists(full));
    QVERIFY2(out.startsWith(QStringLiteral("Barkod hatası: ")), qPrintable(out));
    QCOMPARE(out.count(QLatin1Char('\n')), 1);
}

void TstStockLabels::file_replaced_whole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.png"));
    QVERIFY(!BarcodeManager::generate_barcode_image(
                 QStringLiteral("BLZ-11111"), QStringLiteral("A"), QStringLiteral("1.00gr"), path)
                 .isEmpty());
    QVERIFY(!BarcodeManager::generate_barcode_image(
                 QStringLiteral("ZNC-22222"), QStringLiteral("B"), QStringLiteral("2.00gr"), path)
                 .isEmpty());
    // Only the second code may be read: nothing of the first label survives in the file.
    QCOMPARE(stocktest::zbar_decode(path), QStringList{QStringLiteral("ZNC-22222")});
    // A failed call keeps the last good file.
    testsupport::StdoutCapture capture;
    QVERIFY(BarcodeManager::generate_barcode_image(QStringLiteral("ĞĞ"), QStringLiteral("C"),
                                                   QStringLiteral("3.00gr"), path)
                .isEmpty());
    QCOMPARE(stocktest::zbar_decode(path), QStringList{QStringLiteral("ZNC-22222")});
}

void TstStockLabels::arial_found_by_file_name() {
    // A folder holding the two file names (any TrueType file stands in for Arial here).
    QTemporaryDir dir;
    // The two fonts are placed to test the search itself: one in a subfolder with its name in
    // capitals, the other directly in the folder in lower case. Finding both needs a recursive
    // search that ignores case.
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QString dejavu_bold =
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (!QFile::exists(dejavu) || !QFile::exists(dejavu_bold)) QSKIP("DejaVu fonts not installed");
    QVERIFY(QFile::copy(dejavu, dir.filePath(QStringLiteral("sub/ARIAL.TTF"))));
    QVERIFY(QFile::copy(dejavu_bold, dir.filePath(QStringLiteral("arialbd.ttf"))));
    BarcodeManager::set_font_dirs({dir.path()});
    QVERIFY(BarcodeManager::arial_available());
    const QString path = dir.filePath(QStringLiteral("label.png"));
    QCOMPARE(BarcodeManager::generate_barcode_image(QStringLiteral("SET-70000"),
                                                    QStringLiteral("Set"), QStringLiteral("7.00gr"),
                                                    path),
             path);
    QCOMPARE(stocktest::zbar_decode(path), QStringList{QStringLiteral("SET-70000")});
}

void TstStockLabels::missing_arial_falls_back() {
    QTemporaryDir dir;
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Arial counts as available only with both the regular and the bold file. If DejaVu is not
    // installed the folder stays empty, and the expected answer is the same.
    if (QFile::exists(dejavu))
        QVERIFY(QFile::copy(dejavu, dir.filePath(QStringLiteral("arial.ttf")))); // bold one missing
    BarcodeManager::set_font_dirs({dir.path()});
    QVERIFY(!BarcodeManager::arial_available());
    const QString path = dir.filePath(QStringLiteral("label.png"));
    QCOMPARE(BarcodeManager::generate_barcode_image(QStringLiteral("SAT-30303"),
                                                    QStringLiteral("Saat"),
                                                    QStringLiteral("30.00gr"), path),
             path);
    QImage label(path);
    bool dark_text = false;
    // The text band must hold some dark pixel, which shows that the fallback font really draws; a
    // label with a readable symbol but no text would fail here.
    for (int y = 0; y < 24 && !dark_text; ++y)
        for (int x = 0; x < label.width(); ++x)
            if (qGray(label.pixel(x, y)) < 128) dark_text = true;
    QVERIFY(dark_text);
    QCOMPARE(stocktest::zbar_decode(path), QStringList{QStringLiteral("SAT-30303")});
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc file has to be included after
// it or the program would not link.
QTEST_MAIN(TstStockLabels)
#include "tst_stock_labels.moc"
