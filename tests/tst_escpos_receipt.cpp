// The receipt as ESC/POS bytes, read back by an independent decoder (glibc's CP857 table):
// the code page, the text at the roll's width, the total, the Code 128 of the sale number,
// the cut and the drawer rule.
#include "domain/cash_drawer.h"
#include "domain/escpos_receipt.h"
#include "domain/pc857.h"
#include "domain/receipt_layout.h"
#include "tst_print_support.h"

#include <QLocale>

using printtest::decode_escpos;
using printtest::EscposDecoded;

namespace {

// A fixed time, so the printed date can be compared as text. The minute and second are single
// digits on purpose of the check in receipt_reads_back: 3 and 5 must come out padded, as 14:03:05.
const QDateTime T0(QDate(2026, 12, 20), QTime(14, 3, 5));

// An independent spelling of a receipt amount: grouped thousands, two decimals.
QString amount(double v) {
    // The locale is pinned so the machine's own settings cannot change the expected text: 36880.63
    // gives "36,880.63".
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

// Drops all whitespace. A value that the layout padded or broke over two lines can then still be
// found, provided both sides of the comparison are squeezed.
QString squeezed(QString s) {
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Builds one sold or bought item. The total is stored as passed and not worked out from grams,
// purity and rate, so the tests look for the stored figure, not a recalculated one.
SnapshotLine line(int no, const QString& name, const QString& code, int qty, double grams,
                  double total, PricedBy by = PricedBy::Gram) {
    SnapshotLine l;
    l.line_no = no;
    l.name = name;
    l.barcode = code;
    l.quantity = qty;
    l.priced_by = priced_by_text(by);
    l.weight_gr = grams;
    l.purity = 0.916;
    l.labor_milyem = 0.05;
    // Items priced by the piece carry a coin's rate key, those priced by the gram the HAS key; the
    // rate value is the same for both.
    l.rate_key = by == PricedBy::Piece ? QStringLiteral("CEYREK_YENI") : QStringLiteral("HAS");
    l.rate_value = 2950.45;
    l.line_total = total;
    return l;
}

// Builds the stored sale that the receipt tests print. The id 4711 is what they later expect both
// as the receipt number and in the barcode. Callers may overwrite fields of the returned copy
// before encoding it.
StoredReceipt receipt(const QString& type, int lines) {
    StoredReceipt r;
    r.sale.id = 4711;
    r.sale.transaction_type = type;
    r.sale.date = T0;
    r.snapshot.shop_name = QStringLiteral("Altınbaş Kuyumculuk Çarşı Şubesi");
    r.snapshot.cashier = QStringLiteral("kasiyer.ayşe");
    r.snapshot.rate_side = type == QLatin1String("PURCHASE") ? RATE_SIDE_BUY : RATE_SIDE_SELL;
    double total = 0;
    for (int i = 1; i <= lines; ++i) {
        // Odd items are priced by the gram and even ones by the piece, so a receipt needs at least
        // two lines to cover both kinds.
        r.lines << (i % 2 ? line(i, QStringLiteral("Şahane İşlemeli Burma Bilezik No %1").arg(i),
                                 QStringLiteral("BLZ-%1").arg(10000 + i), 1, 12.35, 36880.63)
                          : line(i, QStringLiteral("Yeni Çeyrek Altın"), QStringLiteral("CY-1"), 2,
                                 1.75, 9701.5, PricedBy::Piece));
        // The sale total is summed from the same lines, so the two agree: three lines give
        // 36880.63 + 9701.50 + 36880.63 = 83462.76.
        total += r.lines.last().line_total;
    }
    r.sale.total_amount_tl = total;
    r.rates << SnapshotRate{0, 1, 0, "HAS", "Has Altın", 2890.10, 2950.45};
    return r;
}

// Counts code points, not UTF-16 units, so a character stored as a surrogate pair counts once.
int visible_width(const printtest::EscposLine& l) {
    return static_cast<int>(l.text.toUcs4().size());
}

} // namespace

// Qt Test runs a slot ending in _data first and then its test once per row. The receipt tests
// share one path: build a StoredReceipt, encode it with escpos, decode the bytes with printtest
// and check the decoded result. The class has no fields, so each test makes its own input and they
// can run in any order.
class TstEscposReceipt : public QObject {
    Q_OBJECT
private slots:
    void turkish_letters_data();
    void turkish_letters();
    void code_page_agrees_with_iconv();
    void unmappable_characters_data();
    void unmappable_characters();
    void receipt_reads_back_data();
    void receipt_reads_back();
    void long_words_are_cut_to_the_line_data();
    void long_words_are_cut_to_the_line();
    void text_cannot_carry_commands();
    void code_page_number_from_settings_data();
    void code_page_number_from_settings();
    void drawer_kick_only_when_asked_data();
    void drawer_kick_only_when_asked();
    void opens_drawer_rule_data();
    void opens_drawer_rule();
    void test_page_reads_back_data();
    void test_page_reads_back();
    void columns_of_roll_widths_data();
    void columns_of_roll_widths();
};

// The expected bytes are written out by hand, so a mistake in the encoder's table cannot also slip
// into the expectation.
void TstEscposReceipt::turkish_letters_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("byte");
    QTest::newRow("ğ") << QStringLiteral("ğ") << 0xA7;
    QTest::newRow("Ğ") << QStringLiteral("Ğ") << 0xA6;
    QTest::newRow("ı") << QStringLiteral("ı") << 0x8D;
    QTest::newRow("İ") << QStringLiteral("İ") << 0x98;
    QTest::newRow("ş") << QStringLiteral("ş") << 0x9F;
    QTest::newRow("Ş") << QStringLiteral("Ş") << 0x9E;
    QTest::newRow("ç") << QStringLiteral("ç") << 0x87;
    QTest::newRow("Ç") << QStringLiteral("Ç") << 0x80;
    QTest::newRow("ö") << QStringLiteral("ö") << 0x94;
    QTest::newRow("Ö") << QStringLiteral("Ö") << 0x99;
    QTest::newRow("ü") << QStringLiteral("ü") << 0x81;
    QTest::newRow("Ü") << QStringLiteral("Ü") << 0x9A;
    QTest::newRow("i stays ASCII") << QStringLiteral("i") << int('i');
    QTest::newRow("I stays ASCII") << QStringLiteral("I") << int('I');
    QTest::newRow("â") << QStringLiteral("â") << 0x83;
    QTest::newRow("£") << QStringLiteral("£") << 0x9C;
}

void TstEscposReceipt::turkish_letters() {
    QFETCH(QString, letter);
    QFETCH(int, byte);
    QCOMPARE(pc857::encode(letter), QByteArray(1, static_cast<char>(byte)));
    // The second check decodes with the outside table, so the byte must also mean this letter to a
    // reader that shares no code with pc857.
    QCOMPARE(printtest::cp857_to_unicode(pc857::encode(letter)), letter);
}

// Walks the whole upper half of the code page, where it differs from ASCII, and checks both
// directions: byte to character through code_point and character to byte through encode.
void TstEscposReceipt::code_page_agrees_with_iconv() {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QString theirs = printtest::cp857_to_unicode(QByteArray(1, static_cast<char>(b)));
        const char32_t ours = pc857::code_point(static_cast<unsigned char>(b));
        // U+FFFD from the outside decoder marks a byte without a character. Our table must say 0
        // for it, and there is no letter to encode back, so the loop moves on.
        if (theirs == QString(QChar(0xFFFD))) {
            QVERIFY2(ours == 0, qPrintable(QStringLiteral("byte %1 is unassigned").arg(b, 0, 16)));
            continue;
        }
        QCOMPARE(QString::fromUcs4(&ours, 1), theirs);
        QCOMPARE(pc857::encode(theirs), QByteArray(1, static_cast<char>(b)));
    }
}

void TstEscposReceipt::unmappable_characters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // A character the code page lacks becomes one question mark, so the text around it keeps its
    // place.
    QTest::newRow("lira sign") << QStringLiteral("5 ₺") << QByteArray("5 ?");
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("?");
    // The ring is two UTF-16 units but must give one question mark; an encoder going unit by unit
    // would print two.
    QTest::newRow("emoji is one character")
        << QStringLiteral("💍 Yüzük") << QByteArray("? Y\x81z\x81k");
    // The literal is split because b is a hex digit: written in one piece, "\x1bb" would be read
    // as a single longer escape.
    QTest::newRow("escape") << QStringLiteral("a\x1b"
                                              "b")
                            << QByteArray("a?b");
    // Control characters are replaced as well, DEL included, since a printer could act on them
    // instead of printing them.
    QTest::newRow("tab and delete") << QStringLiteral("a\tb\x7f") << QByteArray("a?b?");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TstEscposReceipt::unmappable_characters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(pc857::encode(text), bytes);
}

void TstEscposReceipt::receipt_reads_back_data() {
    QTest::addColumn<int>("width_mm");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("lines");
    // The three-line sale and the two-line buy-back contain both pricing kinds; the one-line sale
    // has the gram kind alone.
    for (int w : {58, 80}) {
        QTest::addRow("%d mm sale", w) << w << "SALE" << 3;
        QTest::addRow("%d mm buy-back", w) << w << "PURCHASE" << 2;
        QTest::addRow("%d mm one line", w) << w << "SALE" << 1;
    }
}

void TstEscposReceipt::receipt_reads_back() {
    QFETCH(int, width_mm);
    QFETCH(QString, type);
    QFETCH(int, lines);
    const StoredReceipt r = receipt(type, lines);
    escpos::ReceiptOptions options;
    options.columns = escpos::columns_for_width(width_mm);
    const EscposDecoded d = decode_escpos(escpos::receipt_bytes(r, options));

    QVERIFY2(d.unknown.isEmpty(), qPrintable(d.unknown.join(", ")));
    QVERIFY(d.initialised_first);
    QCOMPARE(d.code_page, escpos::DEFAULT_CODE_PAGE);
    // The widths are spelled out here instead of read from options.columns, so a wrong answer from
    // columns_for_width fails this test too.
    const int columns = width_mm == 58 ? 32 : 48;
    for (const printtest::EscposLine& l : d.lines) {
        // Bit 0x20 of the print mode is double width, where each character takes two columns: 16
        // fit on a 58 mm roll and 24 on an 80 mm one.
        const int limit = (l.mode & 0x20) ? columns / 2 : columns;
        QVERIFY2(
            visible_width(l) <= limit,
            qPrintable(
                QStringLiteral("%1 > %2: \"%3\"").arg(visible_width(l)).arg(limit).arg(l.text)));
    }
    // Long values may wrap, so the searches below run on the text without whitespace. This also
    // brings a label right next to its value, as in "Tutar36,880.63TL".
    const QString all = d.squeezed();
    QVERIFY(all.contains(squeezed(r.snapshot.shop_name)));
    QVERIFY(all.contains(type == "SALE" ? QStringLiteral("SATIŞ") : QStringLiteral("ALIŞ/BOZMA")));
    QVERIFY(all.contains(QStringLiteral("FişNo4711")));
    QVERIFY(all.contains(QStringLiteral("20.12.202614:03:05")));
    QVERIFY(all.contains(squeezed(r.snapshot.cashier)));
    for (const SnapshotLine& l : r.lines) {
        QVERIFY2(all.contains(squeezed(QStringLiteral("%1. %2").arg(l.line_no).arg(l.name))),
                 qPrintable(l.name));
        QVERIFY(all.contains(QStringLiteral("Barkod:") + l.barcode));
        QVERIFY(all.contains(QStringLiteral("Adet%1").arg(l.quantity)));
        QVERIFY(
            all.contains(QStringLiteral("Tutar") + amount(l.line_total) + QStringLiteral("TL")));
    }
    // The total: bold, double width and height, and the stored figure.
    bool total_seen = false;
    for (const printtest::EscposLine& l : d.lines)
        if (l.text.contains(QStringLiteral("GENEL TOPLAM"))) {
            // The mask compares just the three bits 0x08 (bold), 0x10 (double height) and 0x20
            // (double width); other mode bits may be set.
            QCOMPARE(l.mode & 0x38, 0x38);
            total_seen = true;
        }
    // Without this flag the loop would pass silently if no line held the heading.
    QVERIFY(total_seen);
    // At double width the label alone takes 12 of the 16 columns on a 58 mm roll, so the amount
    // may land on the next line. The squeezed text finds it either way.
    QVERIFY(all.contains(QStringLiteral("GENELTOPLAM") + amount(r.sale.total_amount_tl) +
                         QStringLiteral("TL")));
    QCOMPARE(d.code128, QStringList{QStringLiteral("4711")});
    QCOMPARE(d.cuts, 1);
    QVERIFY(d.cut_after_text);
    // The options above leave drawer_kick untouched, so this also pins its default to off.
    QCOMPARE(d.drawer_kicks, 0);
}

void TstEscposReceipt::long_words_are_cut_to_the_line_data() {
    QTest::addColumn<int>("width_mm");
    QTest::newRow("58 mm") << 58;
    QTest::newRow("80 mm") << 80;
}

void TstEscposReceipt::long_words_are_cut_to_the_line() {
    QFETCH(int, width_mm);
    StoredReceipt r = receipt("SALE", 1);
    // Seventy letters without a space are wider than both 32 and 48 columns, so wrapping at spaces
    // is not enough and the word itself must be cut. The short word after it shows that the layout
    // carries on properly.
    r.lines[0].name = QStringLiteral("Ş").repeated(70) + QStringLiteral(" kısa");
    r.lines[0].barcode = QStringLiteral("X").repeated(60);
    r.snapshot.cashier = QStringLiteral("çok.uzun.bir.kullanıcı.adı.kasiyer.şubesi.merkez");
    escpos::ReceiptOptions options;
    options.columns = escpos::columns_for_width(width_mm);
    const EscposDecoded d = decode_escpos(escpos::receipt_bytes(r, options));
    for (const printtest::EscposLine& l : d.lines)
        QVERIFY2(visible_width(l) <= ((l.mode & 0x20) ? options.columns / 2 : options.columns),
                 qPrintable(l.text));
    const QString all = d.squeezed();
    // Finding the full run of letters proves that the cuts lost and repeated nothing; the width
    // check alone would accept a truncated name.
    QVERIFY(all.contains(QStringLiteral("1.") + QStringLiteral("Ş").repeated(70) +
                         QStringLiteral("kısa")));
    QVERIFY(all.contains(QStringLiteral("Barkod:") + QStringLiteral("X").repeated(60)));
    QVERIFY(all.contains(squeezed(r.snapshot.cashier)));
}

void TstEscposReceipt::text_cannot_carry_commands() {
    StoredReceipt r = receipt("SALE", 1);
    // A cut, a drawer kick and a line feed typed into a product's name.
    r.lines[0].name = QStringLiteral("Yüzük\x1dV\x01\x1bp\x00\x19\xfa\nson");
    const EscposDecoded d = decode_escpos(escpos::receipt_bytes(r, {}));
    QVERIFY2(d.unknown.isEmpty(), qPrintable(d.unknown.join(", ")));
    // The one cut is the receipt's own; a second would mean the name's bytes got through as a
    // command.
    QCOMPARE(d.cuts, 1);
    QCOMPARE(d.drawer_kicks, 0);
}

void TstEscposReceipt::code_page_number_from_settings_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("Epson PC857") << 13;
    QTest::newRow("another maker's number") << 61;
    // Zero is a valid page number and must be sent as a real byte, not taken for "not set" or for
    // the end of a string.
    QTest::newRow("zero") << 0;
}

void TstEscposReceipt::code_page_number_from_settings() {
    QFETCH(int, page);
    escpos::ReceiptOptions options;
    options.code_page = page;
    const QByteArray bytes = escpos::receipt_bytes(receipt("SALE", 1), options);
    // The order matters: ESC @ resets the printer, code page included, so ESC t with the page
    // number has to follow it.
    QVERIFY(bytes.startsWith(QByteArray("\x1b@\x1bt", 4) + QByteArray(1, static_cast<char>(page))));
    QCOMPARE(decode_escpos(bytes).code_page, page);
}

void TstEscposReceipt::drawer_kick_only_when_asked_data() {
    QTest::addColumn<bool>("kick");
    QTest::newRow("kick") << true;
    QTest::newRow("no kick") << false;
}

void TstEscposReceipt::drawer_kick_only_when_asked() {
    QFETCH(bool, kick);
    escpos::ReceiptOptions options;
    options.drawer_kick = kick;
    const QByteArray bytes = escpos::receipt_bytes(receipt("SALE", 2), options);
    const EscposDecoded d = decode_escpos(bytes);
    QCOMPARE(d.drawer_kicks, kick ? 1 : 0);
    if (kick) {
        // The length is given because the command holds a zero byte; without it the expected value
        // would stop after "\x1bp".
        QCOMPARE(d.last_kick, QByteArray("\x1bp\x00\x19\xfa", 5));
        // After the cut, so the drawer opens as the receipt comes off.
        QVERIFY(bytes.indexOf(QByteArray("\x1dV", 2)) < bytes.indexOf(QByteArray("\x1bp", 2)));
    }
}

// The last column is the expected answer. Rows that may open the drawer repeat the enabled flag
// there, so they expect true with the setting on and false with it off; the others expect false in
// both rounds.
void TstEscposReceipt::opens_drawer_rule_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<int>("occasion");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("opens");
    // Occasions travel through the table as int and are turned back into ReceiptOccasion in
    // opens_drawer_rule.
    const int checkout = int(ReceiptOccasion::Checkout);
    const int reprint = int(ReceiptOccasion::Reprint);
    const int test = int(ReceiptOccasion::Test);
    for (bool enabled : {true, false}) {
        const char* e = enabled ? "enabled" : "disabled";
        QTest::addRow("%s: cash sale", e) << "SALE"
                                          << "CASH" << checkout << enabled << enabled;
        QTest::addRow("%s: cash buy-back", e) << "PURCHASE"
                                              << "CASH" << checkout << enabled << enabled;
        // A snapshot that named no method was a cash checkout.
        QTest::addRow("%s: sale without a method", e) << "SALE"
                                                      << "" << checkout << enabled << enabled;
        QTest::addRow("%s: card sale", e) << "SALE"
                                          << "CARD" << checkout << enabled << false;
        QTest::addRow("%s: sale on account", e) << "SALE"
                                                << "ACCOUNT" << checkout << enabled << false;
        QTest::addRow("%s: buy-back on account", e) << "PURCHASE"
                                                    << "ACCOUNT" << checkout << enabled << false;
        // An unrecognised method keeps the drawer shut, unlike an empty one, which counts as cash.
        QTest::addRow("%s: unknown method", e) << "SALE"
                                               << "CHEQUE" << checkout << enabled << false;
        QTest::addRow("%s: sale reprinted", e) << "SALE"
                                               << "CASH" << reprint << enabled << false;
        QTest::addRow("%s: buy-back reprinted", e) << "PURCHASE"
                                                   << "CASH" << reprint << enabled << false;
        QTest::addRow("%s: test page", e) << "SALE"
                                          << "CASH" << test << enabled << false;
        // Cash at checkout is not enough by itself: the transaction kind must be a known one too.
        QTest::addRow("%s: unknown kind", e) << "REFUND"
                                             << "CASH" << checkout << enabled << false;
    }
}

void TstEscposReceipt::opens_drawer_rule() {
    QFETCH(QString, type);
    QFETCH(QString, payment);
    QFETCH(int, occasion);
    QFETCH(bool, enabled);
    QFETCH(bool, opens);
    QCOMPARE(opens_drawer(type, payment, ReceiptOccasion(occasion), enabled), opens);
}

void TstEscposReceipt::test_page_reads_back_data() {
    QTest::addColumn<int>("width_mm");
    QTest::newRow("58 mm") << 58;
    QTest::newRow("80 mm") << 80;
}

void TstEscposReceipt::test_page_reads_back() {
    QFETCH(int, width_mm);
    escpos::ReceiptOptions options;
    options.columns = escpos::columns_for_width(width_mm);
    // Set here so the number looked for in the printed text below does not depend on the default.
    options.code_page = 13;
    const EscposDecoded d = decode_escpos(escpos::test_receipt_bytes(options, T0));
    QVERIFY2(d.unknown.isEmpty(), qPrintable(d.unknown.join(", ")));
    // Searched in the unsqueezed text, so the twelve letters must stand together without a space
    // or line break between them.
    QVERIFY(d.text().contains(QStringLiteral("ğĞıİşŞçÇöÖüÜ")));
    QVERIFY(d.squeezed().contains(QStringLiteral("Kodsayfası13")));
    // Unlike the digits of a sale number, this value has letters and a hyphen, so the barcode is
    // also tested with characters that are not digits.
    QCOMPARE(d.code128, QStringList{QStringLiteral("TEST-857")});
    QCOMPARE(d.cuts, 1);
    QCOMPARE(d.drawer_kicks, 0);
    for (const printtest::EscposLine& l : d.lines)
        QVERIFY(visible_width(l) <= ((l.mode & 0x20) ? options.columns / 2 : options.columns));
}

// The wrapping tests take their limit from columns_for_width, so these literal figures are what
// ties that limit to the roll.
void TstEscposReceipt::columns_of_roll_widths_data() {
    QTest::addColumn<int>("width_mm");
    QTest::addColumn<int>("columns");
    QTest::newRow("58") << 58 << 32;
    QTest::newRow("80") << 80 << 48;
}

void TstEscposReceipt::columns_of_roll_widths() {
    QFETCH(int, width_mm);
    QFETCH(int, columns);
    QCOMPARE(escpos::columns_for_width(width_mm), columns);
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TstEscposReceipt)
#include "tst_escpos_receipt.moc"
