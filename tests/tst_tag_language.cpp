// Jewellery tags in ZPL and TSPL: ZPL drawn by an independent renderer (zpl-renderer-js under
// node) and decoded by zbarimg back to the code; TSPL read as its command lines.
#include "domain/tag_language.h"
#include "tst_print_support.h"

using namespace tag_language;

namespace {

// Checks label output from three sides: the bytes each printer language gets, the placement worked
// out in dots, and the reading of language names. A test body takes its row from the _data
// function of the same name, which Qt Test runs first, and builds its tag through this helper. The
// helper fixes the weight and fineness texts, so rows vary only the code, the name and the size.
// The ZPL round trip needs outside tools, while the other tests work on bytes and numbers alone.
TagContent content(const QString& code, const QString& name) {
    return {code, name, QStringLiteral("12.50gr"), QStringLiteral("0.916")};
}

// Splits at the line feed only, so the carriage return stays on each line for the caller to check.
// The empty piece after the final line feed is dropped, otherwise last() would not be the PRINT
// line: "CLS\r\nPRINT 1\r\n" gives two entries, not three.
QList<QByteArray> tspl_lines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

class TstTagLanguage : public QObject {
    Q_OBJECT
private slots:
    void zpl_tag_decodes_to_its_code_data();
    void zpl_tag_decodes_to_its_code();
    void zpl_field_data_is_escaped();
    void tspl_commands_data();
    void tspl_commands();
    void tspl_quotes_escaped();
    void parts_stay_on_the_flag_data();
    void parts_stay_on_the_flag();
    void language_names_data();
    void language_names();
    void status_requests();
};

void TstTagLanguage::zpl_tag_decodes_to_its_code_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("width_mm");
    QTest::addColumn<double>("height_mm");
    QTest::addColumn<int>("dpi");
    QTest::newRow("dumbbell flag 203 dpi")
        << "BLZ-48213" << QStringLiteral("22 Ayar Burma Bilezik") << 22.0 << 10.0 << 203;
    QTest::newRow("dumbbell flag 300 dpi")
        << "YZK-10001" << QStringLiteral("Tektaş Yüzük") << 22.0 << 10.0 << 300;
    QTest::newRow("larger tag") << "KLY-20002" << QStringLiteral("İnci Kolye ÇĞŞ") << 40.0 << 20.0
                                << 203;
    QTest::newRow("coin code") << "SAR-1000" << QStringLiteral("Yeni Çeyrek") << 22.0 << 10.0
                               << 203;
    // The name holds an end-of-label command, a tilde command and the escape sign itself, and none
    // of them may act as a command.
    QTest::newRow("name with ZPL signs")
        << "OTH-99999" << QStringLiteral("Küpe ^XZ ~JA _x") << 25.0 << 12.0 << 203;
    QTest::newRow("digits after letters")
        << "OTH-12345" << QStringLiteral("Küpe") << 22.0 << 10.0 << 203;
    // Here the signs sit in the barcode data, so the escaping has to be undone by the printer
    // before the bars are drawn: the scan must read A^B~C.
    QTest::newRow("code with a caret") << "A^B~C" << QStringLiteral("Özel") << 22.0 << 10.0 << 203;
}

void TstTagLanguage::zpl_tag_decodes_to_its_code() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(double, width_mm);
    QFETCH(double, height_mm);
    QFETCH(int, dpi);
    const TagSize size{width_mm, height_mm, dpi};
    const QByteArray bytes = zpl(content(code, name), size);
    QVERIFY(bytes.startsWith("^XA"));
    QVERIFY(bytes.trimmed().endsWith("^XZ"));
    QVERIFY(bytes.contains("^CI28"));
    QVERIFY(bytes.contains("^BC"));
    QCOMPARE(bytes.count("^XZ"), 1); // the name's "^XZ" does not end the tag early

    // The byte checks above need no outside tool, so they have run by the time the renderer is
    // asked for.
    REQUIRE_ZPL_RENDERER();
    QTemporaryDir dir;
    QString error;
    const QString png = printtest::render_zpl(bytes, dir.path(), width_mm, height_mm, dpi, &error);
    QVERIFY2(!png.isEmpty(), qPrintable(error));
    // Comparing with a one-entry list also fails when zbarimg finds a second symbol or none.
    QCOMPARE(printtest::zbar(png), QStringList{code});
    if (qEnvironmentVariableIsSet("VELMORA_KEEP_TAGS")) {
        const QString kept =
            QDir(qEnvironmentVariable("VELMORA_KEEP_TAGS"))
                .filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') +
                          QStringLiteral(".png"));
        // QFile::copy does not overwrite, so a picture kept by an earlier run has to go first.
        QFile::remove(kept);
        QFile::copy(png, kept);
    }
}

void TstTagLanguage::zpl_field_data_is_escaped() {
    const QByteArray bytes = zpl(content("BLZ-1", QStringLiteral("A^B~C_D")), {});
    // ^FH_ makes the underscore the sign for a hex byte, so ^ becomes _5E and ~ becomes _7E. The
    // underscore needs escaping too, as _5F, or the letters after it could be read as hex.
    QVERIFY(bytes.contains("^FH_^FDA_5EB_7EC_5FD^FS"));
}

void TstTagLanguage::tspl_commands_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("width_mm");
    QTest::addColumn<double>("height_mm");
    QTest::addColumn<int>("dpi");
    QTest::newRow("dumbbell flag") << "BLZ-48213" << 22.0 << 10.0 << 203;
    QTest::newRow("300 dpi") << "YZK-10001" << 22.0 << 10.0 << 300;
    QTest::newRow("larger tag") << "KLY-20002" << 40.0 << 20.0 << 203;
}

void TstTagLanguage::tspl_commands() {
    QFETCH(QString, code);
    QFETCH(double, width_mm);
    QFETCH(double, height_mm);
    QFETCH(int, dpi);
    const QByteArray bytes =
        tspl(content(code, QStringLiteral("Tektaş Yüzük")), {width_mm, height_mm, dpi});
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = tspl_lines(bytes);
    for (const QByteArray& l : lines)
        QVERIFY2(l.endsWith('\r'), l.constData());
    // Gives the first line with this beginning, or -1. The comparisons below lean on that: GAP
    // must be above 0, CLS after GAP and BARCODE after CLS, so barcode is a valid index once they
    // have passed.
    const auto index_of = [&](const QByteArray& head) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(head)) return i;
        return -1;
    };
    QCOMPARE(lines.first().trimmed(), QByteArray("SIZE ") + QByteArray::number(width_mm, 'f', 1) +
                                          " mm," + QByteArray::number(height_mm, 'f', 1) + " mm");
    QVERIFY(index_of("GAP ") > 0);
    const int cls = index_of("CLS");
    const int barcode = index_of("BARCODE ");
    QVERIFY(cls > index_of("GAP "));
    QVERIFY(barcode > cls);
    QVERIFY(index_of("TEXT ") > cls);
    // BARCODE x,y,"128",height,readable,rotation,narrow,wide,"code"
    const QList<QByteArray> fields = lines[barcode].trimmed().mid(8).split(',');
    // mid(8) has cut off "BARCODE " and the rest is split at commas, so the codes in the rows must
    // not contain one.
    QCOMPARE(fields.size(), 9);
    QCOMPARE(fields[2], QByteArray("\"128\""));
    QCOMPARE(fields[8], '"' + code.toUtf8() + '"');
    const TagSize size{width_mm, height_mm, dpi};
    // Field 1 is the top of the bars and field 3 their height, both in dots, so their sum is the
    // lower edge.
    QVERIFY(fields[1].toInt() + fields[3].toInt() <= size.height_dots());
    QVERIFY(lines.last().startsWith("PRINT 1"));
    QVERIFY(bytes.contains(QStringLiteral("Tektaş Yüzük").toUtf8()));
    QVERIFY(bytes.contains("12.50gr 0.916"));
}

void TstTagLanguage::tspl_quotes_escaped() {
    const QByteArray bytes = tspl(content("BLZ-1", QStringLiteral("14\" Zincir\nX")), {});
    // Inside a TSPL string a quote is written \["], and the line feed in the name turns into a
    // blank, since a raw one would end the command halfway.
    QVERIFY(bytes.contains("\"14\\[\"] Zincir X\""));
}

void TstTagLanguage::parts_stay_on_the_flag_data() {
    QTest::addColumn<double>("width_mm");
    QTest::addColumn<double>("height_mm");
    QTest::addColumn<int>("dpi");
    QTest::newRow("22x10 203") << 22.0 << 10.0 << 203;
    QTest::newRow("22x10 300") << 22.0 << 10.0 << 300;
    QTest::newRow("22x10 600") << 22.0 << 10.0 << 600;
    QTest::newRow("30x15 203") << 30.0 << 15.0 << 203;
    QTest::newRow("small 15x8 203") << 15.0 << 8.0 << 203;
}

void TstTagLanguage::parts_stay_on_the_flag() {
    QFETCH(double, width_mm);
    QFETCH(double, height_mm);
    QFETCH(int, dpi);
    const TagSize size{width_mm, height_mm, dpi};
    const TagPlacement p = placement(content("BLZ-48213", QStringLiteral("x")), size);
    QVERIFY(p.module >= 1);
    QVERIFY(p.name_y < p.detail_y);
    QVERIFY(p.detail_y + p.text_height <= p.symbol_y);
    QVERIFY(p.symbol_y + p.symbol_height <= size.height_dots());
    // 11 modules a character plus start, check and stop; quiet zones of 10 modules where the
    // flag has room for them.
    const int modules = 11 * (9 + 2) + 13;
    // For the nine characters of BLZ-48213 this is 11 * 11 + 13 = 134 modules. With quiet zones
    // that makes 154, which fits the roughly 176 dots of 22 mm at 203 dpi but not the 120 or so of
    // 15 mm, where the margins go unchecked. The 9 has to follow the code's length.
    const int symbol_width = p.module * modules;
    if (modules + 20 <= size.width_dots()) {
        QVERIFY(p.symbol_x >= 10 * p.module);
        QVERIFY(p.symbol_x + symbol_width + 10 * p.module <= size.width_dots());
    }
}

void TstTagLanguage::language_names_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("language"); // -1: refused
    QTest::newRow("zpl") << "zpl" << int(Language::Zpl);
    QTest::newRow("TSPL") << "TSPL" << int(Language::Tspl);
    QTest::newRow("padded") << " tspl " << int(Language::Tspl);
    QTest::newRow("epl") << "epl" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstTagLanguage::language_names() {
    QFETCH(QString, text);
    QFETCH(int, language);
    const std::optional<Language> l = language_from_text(text);
    QCOMPARE(l ? int(*l) : -1, language);
    // An accepted name must survive the way to text and back; refused rows have nothing to
    // convert.
    if (l) QCOMPARE(language_from_text(language_text(*l)), l);
}

void TstTagLanguage::status_requests() {
    QCOMPARE(status_request(Language::Zpl), QByteArray("~HS\n"));
    // ESC ! ? is three bytes with no line end, unlike the ZPL request.
    QCOMPARE(status_request(Language::Tspl), QByteArray("\x1b!?"));
}

QTEST_GUILESS_MAIN(TstTagLanguage)
#include "tst_tag_language.moc"
