// What a customer reads on the receipt, on both printers: the painted receipt (A5 and roll,
// through the PDF writer, read back by pdftotext) and the ESC/POS bytes (read back by the
// CP857 decoder). Names instead of keys, the cashier's full name, one HAS rate or a note when
// the cart's pieces were priced at different rates, each coin at its own rate, the shop's
// details when they are set (and no empty label when not), the payment method, the customer
// and a buy-back's seller with the identity number masked.
#include "domain/escpos_receipt.h"
#include "domain/receipt_layout.h"
#include "tst_print_support.h"
#include "tst_receipt_support.h"
#include "ui/receipt_printer.h"

#include <QTemporaryDir>
#include <QtTest>

using receipt_layout::Paper;

namespace {

const QDateTime T0(QDate(2026, 12, 20), QTime(14, 3, 5));

ShopDetails full_shop() {
    ShopDetails d;
    d.address = QStringLiteral("Kapalıçarşı Kalpakçılar Cad. No 12\nFatih / İstanbul");
    d.phone = QStringLiteral("0212 555 12 34");
    d.tax_office = QStringLiteral("Beyazıt");
    d.tax_number = QStringLiteral("1234567890");
    return d;
}

SnapshotLine piece(int no, double rate, const QString& side) {
    SnapshotLine l;
    l.line_no = no;
    l.name = QStringLiteral("Burma Bilezik %1").arg(no);
    l.barcode = QStringLiteral("BLZ-%1").arg(100 + no);
    l.quantity = 1;
    l.priced_by = priced_by_text(PricedBy::Gram);
    l.weight_gr = 10.0;
    l.purity = 0.916;
    l.labor_milyem = 0.05;
    l.rate_key = QStringLiteral("HAS");
    l.rate_value = rate;
    l.rate_side = side;
    l.line_total = std::round(10.0 * 0.966 * rate * 100) / 100;
    return l;
}

SnapshotLine coin(int no, const QString& name, const QString& key, int count, double rate,
                  const QString& side) {
    SnapshotLine l;
    l.line_no = no;
    l.name = name;
    l.barcode = QStringLiteral("SAR-%1").arg(1000 + no);
    l.quantity = count;
    l.priced_by = priced_by_text(PricedBy::Piece);
    l.purity = 0.916;
    l.rate_key = key;
    l.rate_value = rate;
    l.rate_side = side;
    l.line_total = rate * count;
    return l;
}

// The receipts of the table, by name. Every one has the full shop details unless its name
// says otherwise.
StoredReceipt receipt_for(const QString& kind) {
    const bool buy = kind.startsWith(QLatin1String("buy-back"));
    const QString side = QString::fromLatin1(buy ? RATE_SIDE_BUY : RATE_SIDE_SELL);
    StoredReceipt r;
    r.sale.id = 4711;
    r.sale.transaction_type = buy ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
    r.sale.date = T0;
    r.snapshot.shop_name = QStringLiteral("Altınbaş Kuyumculuk");
    r.snapshot.cashier = QStringLiteral("kasiyer.ayse");
    r.snapshot.cashier_name = QStringLiteral("Ayşe Kaya");
    r.snapshot.rate_side = side;
    r.snapshot.rates_received_at = T0.addSecs(-20);
    r.shop = full_shop();
    r.rates << SnapshotRate{0, 1, 4711, "HAS", "Has Altın", 2890.10, 2950.45}
            << SnapshotRate{0, 1, 4711, "CEYREK_YENI", "Yeni Çeyrek", 4700.0, 4850.75}
            << SnapshotRate{0, 1, 4711, "USD", "Dolar", 34.1, 34.2};
    const double has = buy ? 2890.10 : 2950.45;
    if (kind == QLatin1String("coin sale")) {
        r.snapshot.payment_method = PAYMENT_CARD;
        r.lines << coin(1, "Yeni Çeyrek", "CEYREK_YENI", 2, 4850.75, side)
                // Not in the stored record: the catalogue names it.
                << coin(2, "Yeni Yarım", "YARIM_YENI", 1, 9650.5, side);
    } else if (kind == QLatin1String("mixed moments")) {
        r.lines << piece(1, 2950.45, side) << piece(2, 2961.8, side)
                << coin(3, "Yeni Çeyrek", "CEYREK_YENI", 1, 4850.75, side);
    } else if (kind == QLatin1String("priced before the board moved")) {
        r.rates[0].sell = 3012.0;
        r.lines << piece(1, 2950.45, side) << piece(2, 2950.45, side);
    } else {
        r.lines << piece(1, has, side)
                << coin(2, "Yeni Çeyrek", "CEYREK_YENI", 1, buy ? 4700.0 : 4850.75, side);
    }
    if (kind.contains(QLatin1String("seller"))) {
        r.snapshot.seller_name = QStringLiteral("Mehmet Yılmaz");
        r.snapshot.seller_tckn = QStringLiteral("10000000146");
    }
    if (kind.contains(QLatin1String("on account"))) {
        r.snapshot.payment_method = PAYMENT_ACCOUNT;
        r.snapshot.customer_id = 7;
        r.snapshot.customer_name = QStringLiteral("Zeynep Demir");
    }
    if (kind == QLatin1String("cash, customer named")) {
        r.snapshot.customer_id = 8;
        r.snapshot.customer_name = QStringLiteral("Ali Veli Şahin");
    }
    if (kind == QLatin1String("no shop details")) r.shop = {};
    if (kind == QLatin1String("phone only"))
        r.shop = {{}, QStringLiteral("0532 111 22 33"), {}, {}};
    if (kind == QLatin1String("tax number only"))
        r.shop = {{}, {}, {}, QStringLiteral("9876543210")};
    if (kind == QLatin1String("stored before names")) {
        r.snapshot.cashier_name.clear();
        r.rates.clear();
    }
    double total = 0;
    for (const SnapshotLine& l : r.lines)
        total += l.line_total;
    r.sale.total_amount_tl = total;
    return r;
}

enum class Output { PdfRoll, PdfA5, Escpos58, Escpos80 };

// The receipt's text as the output's independent reader gives it back.
QString printed_text(const StoredReceipt& r, Output output, QTemporaryDir& dir) {
    if (output == Output::Escpos58 || output == Output::Escpos80) {
        escpos::ReceiptOptions options;
        options.columns = escpos::columns_for_width(output == Output::Escpos58 ? 58 : 80);
        const printtest::EscposDecoded d =
            printtest::decode_escpos(escpos::receipt_bytes(r, options));
        if (!d.unknown.isEmpty()) return QStringLiteral("<unknown commands>");
        return d.text();
    }
    const QString path = dir.filePath(QStringLiteral("fis.pdf"));
    if (!receipt_printer::write_receipt_pdf(
            r, output == Output::PdfRoll ? Paper::Roll80 : Paper::A5, path))
        return QStringLiteral("<not printed>");
    // Kept to be looked at when VELMORA_SHOT_DIR is set.
    const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!shots.isEmpty())
        QFile::copy(path, QStringLiteral("%1/receipt_%2_%3.pdf")
                              .arg(shots, QString(r.snapshot.customer_name + r.snapshot.seller_name)
                                              .remove(QLatin1Char(' ')))
                              .arg(int(output)));
    // The PDF's font sets "fi" as one ligature glyph, which the text comes back as.
    return receipttest::pdf_text(path).normalized(QString::NormalizationForm_KC);
}

} // namespace

class TstReceiptContent : public QObject {
    Q_OBJECT
private slots:
    void receipt_reads_data();
    void receipt_reads();
    void missing_details_leave_no_empty_rows_data();
    void missing_details_leave_no_empty_rows();
};

void TstReceiptContent::receipt_reads_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("output");
    QTest::addColumn<QStringList>("present"); // compared without whitespace
    QTest::addColumn<QStringList>("absent");
    // Figures that must stand exactly once on the page.
    QTest::addColumn<QStringList>("once");
    const QStringList shop = {"Kapalıçarşı Kalpakçılar Cad. No 12", "Fatih / İstanbul",
                              "Tel: 0212 555 12 34", "Vergi Dairesi: Beyazıt",
                              "Vergi No: 1234567890"};
    // Keys where names belong, in the forms the receipt once printed them, and the login.
    const QStringList keys = {"CEYREK_YENI", "YARIM_YENI", "(HAS", "HAS (", "kasiyer.ayse"};
    struct Case {
        const char* kind;
        QStringList present, absent, once;
    };
    const QVector<Case> cases = {
        {"cash sale",
         shop + QStringList{"SATIŞ", "Kasiyer Ayşe Kaya", "Ödeme Nakit",
                            "Kur (Has Altın Satış) 2,950.45 TL",
                            "Kur (Yeni Çeyrek Satış) 4,850.75 TL"},
         keys + QStringList{"Müşteri", "Satıcı", "Kimlik", "Not:", "34.20"},
         {"2,950.45"}},
        {"coin sale",
         {"Ödeme Kart", "Kur (Yeni Çeyrek Satış) 4,850.75 TL",
          "Kur (Yeni Yarım Satış) 9,650.50 TL"},
         keys + QStringList{"Has Altın", "2,950.45", "Not:"},
         {"4,850.75"}},
        {"mixed moments",
         {"Kur (Has Altın Satış) 2,950.45 TL", "Kur (Has Altın Satış) 2,961.80 TL",
          "Not: Ürünler farklı anlarda, farklı HAS kurlarıyla fiyatlandı",
          "Kur (Yeni Çeyrek Satış) 4,850.75 TL"},
         keys,
         {"2,950.45", "2,961.80"}},
        {"priced before the board moved",
         {"Kur (Has Altın Satış) 2,950.45 TL",
          "Not: Ürünler sepete eklendikleri andaki HAS kuruyla fiyatlandı."},
         keys + QStringList{"3,012.00", "farklı anlarda"},
         {"2,950.45"}},
        {"buy-back with seller",
         {"ALIŞ / BOZMA", "Satıcı Mehmet Yılmaz", "T.C. Kimlik No *******0146",
          "Kur (Has Altın Alış) 2,890.10 TL", "Kur (Yeni Çeyrek Alış) 4,700.00 TL"},
         keys + QStringList{"10000000146", "1000000014", "2,950.45", "Satış"},
         {"2,890.10"}},
        {"buy-back with seller on account",
         {"Ödeme Cari", "Müşteri Zeynep Demir", "Satıcı Mehmet Yılmaz"},
         keys + QStringList{"10000000146"},
         {}},
        {"sale on account",
         {"Ödeme Cari", "Müşteri Zeynep Demir"},
         keys + QStringList{"Satıcı", "Nakit"},
         {}},
        {"cash, customer named",
         {"Ödeme Nakit", "Müşteri Ali Veli Şahin"},
         keys + QStringList{"Cari"},
         {}},
        {"no shop details",
         {"Altınbaş Kuyumculuk", "SATIŞ"},
         QStringList{"Tel:", "Vergi", "Kapalıçarşı"} + keys,
         {}},
        {"phone only", {"Tel: 0532 111 22 33"}, {"Vergi", "Kapalıçarşı"}, {}},
        {"tax number only", {"Vergi No: 9876543210"}, {"Vergi Dairesi", "Tel:"}, {}},
        // A snapshot of an older version: no full name, no stored rate names.
        {"stored before names",
         {"Kasiyer kasiyer.ayse", "Kur (Has Altın Satış) 2,950.45 TL",
          "Kur (Yeni Çeyrek Satış) 4,850.75 TL"},
         {"CEYREK_YENI"},
         {}},
    };
    const std::pair<const char*, Output> outputs[] = {{"PDF roll", Output::PdfRoll},
                                                      {"PDF A5", Output::PdfA5},
                                                      {"ESC/POS 58 mm", Output::Escpos58},
                                                      {"ESC/POS 80 mm", Output::Escpos80}};
    for (const Case& c : cases)
        for (const auto& [name, output] : outputs)
            QTest::addRow("%s, %s", c.kind, name)
                << QString::fromUtf8(c.kind) << int(output) << c.present << c.absent << c.once;
}

void TstReceiptContent::receipt_reads() {
    QFETCH(QString, kind);
    QFETCH(int, output);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, once);
    QTemporaryDir dir;
    const QString text = printed_text(receipt_for(kind), Output(output), dir);
    const QString flat = receipttest::squeezed(text);
    const bool a5 = Output(output) == Output::PdfA5;
    for (const QString& phrase : present) {
        // The A5 table prints a line's own rate in its cell, the rate's name above the figure
        // and without "Kur"; pdftotext reads such a row across its cells.
        const bool line_rate = phrase.startsWith(QLatin1String("Kur (")) &&
                               (!phrase.contains(QLatin1String("Has Altın")) ||
                                kind == QLatin1String("mixed moments"));
        if (a5 && line_rate) {
            const QString cell =
                QString(phrase).mid(5).remove(QLatin1Char(')')).remove(QLatin1String(" TL"));
            QVERIFY2(receipttest::words_in_order(text, cell),
                     qPrintable(QStringLiteral("\"%1\" not in:\n%2").arg(cell, text)));
            continue;
        }
        QVERIFY2(flat.contains(receipttest::squeezed(phrase)),
                 qPrintable(QStringLiteral("\"%1\" not in:\n%2").arg(phrase, text)));
    }
    for (const QString& phrase : absent)
        QVERIFY2(!text.contains(phrase) && !flat.contains(receipttest::squeezed(phrase)),
                 qPrintable(QStringLiteral("\"%1\" in:\n%2").arg(phrase, text)));
    for (const QString& figure : once)
        QVERIFY2(text.count(figure) == 1, qPrintable(QStringLiteral("\"%1\" %2 times in:\n%3")
                                                         .arg(figure)
                                                         .arg(text.count(figure))
                                                         .arg(text)));
}

void TstReceiptContent::missing_details_leave_no_empty_rows_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("paper");
    for (const char* kind : {"no shop details", "phone only", "tax number only", "cash sale"}) {
        QTest::addRow("%s, roll", kind) << kind << int(Paper::Roll80);
        QTest::addRow("%s, A5", kind) << kind << int(Paper::A5);
    }
}

// A detail that is not set makes no row at all: no label without a value, no blank line.
void TstReceiptContent::missing_details_leave_no_empty_rows() {
    QFETCH(QString, kind);
    QFETCH(int, paper);
    const StoredReceipt r = receipt_for(kind);
    const QVector<receipt_layout::Row> rows = receipt_layout::rows(r, Paper(paper));
    for (const receipt_layout::Row& row : rows) {
        QStringList cells;
        bool any = false;
        for (const receipt_layout::Cell& c : row.cells) {
            cells << c.text;
            any = any || !c.text.trimmed().isEmpty();
        }
        QVERIFY2(any, qPrintable(cells.join(" | ")));
        for (const QString& label : {QStringLiteral("Tel:"), QStringLiteral("Vergi No:"),
                                     QStringLiteral("Vergi Dairesi:")})
            for (const QString& c : cells)
                if (c.contains(label)) QVERIFY2(!c.trimmed().endsWith(label), qPrintable(c));
    }
    // The shop's rows stand between its name and the heading, and are exactly the details set.
    int heading = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].cells.value(0).text == QStringLiteral("SATIŞ")) heading = i;
    const int set = int(!r.shop.address.isEmpty()) + int(!r.shop.phone.isEmpty()) +
                    int(!r.shop.tax_office.isEmpty() || !r.shop.tax_number.isEmpty());
    QCOMPARE(heading, 1 + set);
}

QTEST_MAIN(TstReceiptContent)
#include "tst_receipt_content.moc"
