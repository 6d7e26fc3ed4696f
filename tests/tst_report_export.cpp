// The reports' exports on both backends, read back by independent readers: CSV by Python's csv
// module, XLSX by openpyxl, PDF by pdftotext, each against plain SQL; the CSV cell texts; a
// cancelled or failed export leaves no file and keeps the old one.
#include "tst_export_support.h"
#include "tst_report_export_fixture.h"

#include "domain/amount_format.h"
#include "services/export/cell_text.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

using namespace exporttest;
using exporting::ColumnKind;
using exporting::Format;

// Makes the enum known to Qt's meta-type system, through which addColumn and QFETCH pass the
// values of a test row.
Q_DECLARE_METATYPE(ColumnKind)
Q_DECLARE_METATYPE(Format)

namespace {

// A CSV line of the detail table, canonical as the oracle's: dates back to ISO, the decimal
// comma back to a point (so a grouping mark would show as a second point and differ).
QString csv_line(const QJsonArray& row) {
    // Columns: 0 date, 1 grams, 2 name, 3 category, 4 quantity, then the amounts. Only dates and
    // decimal columns are rewritten, so a comma inside a product name survives. "05.03.2026
    // 09:00:00", "12,35" become "2026-03-05T09:00:00", "12.35", joined by "|" as in Oracle::lines.
    QStringList f;
    for (int c = 0; c < row.size(); ++c) {
        QString v = row[c].toString();
        // A date in another layout parses to an invalid QDateTime, whose text is empty, so the
        // line then differs from the oracle's instead of passing unnoticed.
        if (c == 0)
            v = QDateTime::fromString(v, QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                    .toString(Qt::ISODate);
        else if (c == 1 || c >= 5)
            v.replace(QLatin1Char(','), QLatin1Char('.'));
        f << v;
    }
    return f.join(QLatin1Char('|'));
}

// The same for a spreadsheet row, whose cells must hold their own types.
bool xlsx_line(const QJsonArray& row, QString* out) {
    QStringList f;
    for (int c = 0; c < row.size(); ++c) {
        const QJsonObject cell = row[c].toObject();
        // Grams, quantity and the amounts from column 5 on. This holds for both reports: sales
        // have price, profit and total there, purchases only the total.
        const bool number = c == 1 || c == 4 || c >= 5;
        // Tested before the type checks, because a coin has no weight and no profit and the oracle
        // writes an empty text there. A cell that is empty in the wrong place still fails later,
        // when the lines are compared.
        if (row[c].isNull()) {
            f << QString();
        } else if (c == 0) {
            VERIFY2_OR_FALSE(cell.contains("d"), "a date cell is a date");
            f << cell["d"].toString();
        } else if (number) {
            VERIFY2_OR_FALSE(cell.contains("n"), "a number cell is a number");
            // The quantity is printed without decimals, as the oracle does it. toInteger() gives 0
            // for a fractional number, so a quantity of 1.5 would show up as a difference.
            f << (c == 4 ? QString::number(cell["n"].toInteger()) : fixed2(cell["n"].toDouble()));
        } else {
            VERIFY2_OR_FALSE(cell.contains("s"), "a text cell is text");
            f << cell["s"].toString();
        }
    }
    *out = f.join(QLatin1Char('|'));
    return true;
}

double xlsx_number(const QJsonValue& cell) {
    // A cell without a number gives NaN rather than 0, so a missing figure cannot pass as a zero
    // sum: NaN equals no expected value, and fixed2 prints it as "nan".
    return cell.toObject().value(QStringLiteral("n")).toDouble(qQNaN());
}

} // namespace

// Qt Test calls a slot once for each row of its "_data" partner. The database cases share one
// course: seed a fresh fixture, build a request for DAY, let run_export drive the worker to its
// end, then look at the result, the folder and the file. Expected figures come from SQL on that
// same fixture, so seeding has to come before both the oracle and the export.
class TstReportExport : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy keeps signal arguments as QVariants, and run_export takes the ExportResult back
    // out of one, so the type is registered before the first spy is made.
    void initTestCase() { qRegisterMetaType<ExportResult>(); }
    void csv_cells_data();
    void csv_cells();
    void lines_read_back_data();
    void lines_read_back();
    void empty_period_data();
    void empty_period();
    void stock_read_back_data();
    void stock_read_back();
    void cancel_keeps_old_file_data();
    void cancel_keeps_old_file();
    void failure_leaves_nothing_data();
    void failure_leaves_nothing();
};

// Each row gives a raw value, the column kind that chooses its format, and the finished field,
// including quotes where they are needed.
void TstReportExport::csv_cells_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ColumnKind>("kind");
    QTest::addColumn<QString>("field");
    // Day, month, minute and second have one digit each, so the expected text shows the padding
    // with zeros.
    const QDateTime at(QDate(2027, 1, 5), QTime(14, 3, 5));
    QTest::newRow("money, no grouping")
        << QVariant(1234567.891) << ColumnKind::Money << "1234567,89";
    QTest::newRow("negative money") << QVariant(-12.5) << ColumnKind::Money << "-12,50";
    // Plain rounding to two decimals would print "-0.00"; the sign has to go once nothing but
    // zeros is left.
    QTest::newRow("rounds to zero") << QVariant(-0.004) << ColumnKind::Money << "0,00";
    QTest::newRow("three decimals") << QVariant(0.9166) << ColumnKind::Number3 << "0,917";
    // The value's own type matters beside the column kind: a qint64 in a two-decimal column stays
    // "7" and does not become "7,00".
    QTest::newRow("count among amounts") << QVariant(qint64(7)) << ColumnKind::Number2 << "7";
    QTest::newRow("integer") << QVariant(qint64(-3)) << ColumnKind::Integer << "-3";
    QTest::newRow("date") << QVariant(at) << ColumnKind::DateTime << "05.01.2027 14:03:05";
    // A null value leaves the field empty, which keeps "no figure" apart from a sum of zero,
    // written "0,00".
    QTest::newRow("empty") << QVariant() << ColumnKind::Money << "";
    QTest::newRow("turkish text") << QVariant(QStringLiteral("İğne Şık Çğü")) << ColumnKind::Text
                                  << "İğne Şık Çğü";
    // The semicolon, the quote or the line break would each split or garble the record, so the
    // field is wrapped in quotes and the quotes inside it are doubled.
    QTest::newRow("separator, quote, line break")
        << QVariant(QStringLiteral("a;b \"c\"\nd")) << ColumnKind::Text << "\"a;b \"\"c\"\"\nd\"";
    // A carriage return without a line feed is enough to need the quotes.
    QTest::newRow("carriage return")
        << QVariant(QStringLiteral("a\rb")) << ColumnKind::Text << "\"a\rb\"";
    // Two rules meet here. The leading "=" gets an apostrophe so that a spreadsheet shows text
    // instead of computing it, and the quotes and semicolon then wrap the whole, with the
    // apostrophe inside the quotes.
    QTest::newRow("formula kept as text")
        << QVariant(QStringLiteral("=HYPERLINK(\"http://x\";\"y\")")) << ColumnKind::Text
        << "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"";
    QTest::newRow("plus, minus, at sign")
        << QVariant(QStringLiteral("+1+2")) << ColumnKind::Text << "'+1+2";
    QTest::newRow("minus") << QVariant(QStringLiteral("-2+3")) << ColumnKind::Text << "'-2+3";
    QTest::newRow("at sign") << QVariant(QStringLiteral("@SUM(A1)")) << ColumnKind::Text
                             << "'@SUM(A1)";
    // A leading tab gets the apostrophe too, since the "=" would otherwise come first once a
    // reader drops the blank. A tab alone does not call for quotes.
    QTest::newRow("tab first") << QVariant(QStringLiteral("\t=1")) << ColumnKind::Text << "'\t=1";
    QTest::newRow("sign inside stays")
        << QVariant(QStringLiteral("a=b")) << ColumnKind::Text << "a=b";
    // The counterpart to "-2+3": the apostrophe belongs to text, while a negative amount must stay
    // a number that the spreadsheet can add up.
    QTest::newRow("negative money is a number") << QVariant(-3.0) << ColumnKind::Money << "-3,00";
    // The separator is the semicolon, so a comma needs no quotes. Otherwise every amount with
    // decimals would be quoted as well.
    QTest::newRow("comma stays bare")
        << QVariant(QStringLiteral("1,5 gr")) << ColumnKind::Text << "1,5 gr";
}

// The texts of single cells as they stand between the separators.
void TstReportExport::csv_cells() {
    QFETCH(QVariant, value);
    QFETCH(ColumnKind, kind);
    QFETCH(QString, field);
    // The two calls are tested as a chain: csv_cell turns the value into text by its kind, and
    // csv_field makes that text fit to stand between separators.
    QCOMPARE(exporting::csv_field(exporting::csv_cell(value, kind)), field);
}

void TstReportExport::lines_read_back_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("sales");
    // Two backends, three formats and two report types give 12 rows, named like "sqlite csv
    // sales".
    for (const char* backend : {"sqlite", "mariadb"})
        for (const auto& [name, format] :
             {std::pair{"csv", Format::Csv}, std::pair{"xlsx", Format::Xlsx},
              std::pair{"pdf", Format::Pdf}})
            for (bool sales : {true, false})
                QTest::addRow("%s %s %s", backend, name, sales ? "sales" : "purchase")
                    << QString::fromLatin1(backend) << format << sales;
}

// Every detail line, the coin tally and the cards agree with plain SQL as the reader sees them;
// the progress ends at the total number of rows.
void TstReportExport::lines_read_back() {
    QFETCH(Format, format);
    QFETCH(bool, sales);
    const QString python =
        python_with(format == Format::Xlsx ? QStringLiteral("openpyxl") : QString());
    // The PDF case runs without Python, so it is not held up when only the Python reader is
    // absent.
    if (format != Format::Pdf) REQUIRE_READER(python, "python3 (with python3-openpyxl) is missing");
    if (format == Format::Pdf)
        REQUIRE_READER(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                       "pdftotext (poppler-utils) is missing");
    OPEN_BACKEND(fx);
    seed_day(fx);
    const Oracle o = oracle(fx, sales);
    // Guards against comparing two nearly empty reports. seed_day gives 62 sale lines (40
    // bracelets, 14 coins, 8 rings) and 6 purchase lines (3 bracelets, 3 coins).
    QVERIFY(o.lines.size() > (sales ? 60 : 5));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.") + exporting::extension_of(format));
    ExportWorker w(day_request(sales ? ReportType::Sales : ReportType::Purchase, format, path));
    const Run run = run_export(w);
    QVERIFY2(run.result.ok, qPrintable(run.result.error));
    // The finished file is the only one in the folder, so no temporary file stays behind after a
    // success either.
    QCOMPARE(files_in(dir.path()), QStringList{QFileInfo(path).fileName()});
    // Sales show total, profit, coin total and count; purchases have no profit card.
    const qint64 cards = sales ? 4 : 3;
    // Progress counts the rows of the three tables together: 62 + 1 + 4 = 67 for sales and 6 + 1 +
    // 3 = 10 for purchases, as the seed has one kind of coin.
    const qint64 total = o.lines.size() + o.tally.size() + cards;
    // Calling last() on an empty list is not allowed, so this check has to come first.
    QVERIFY(!run.progress.isEmpty());
    QCOMPARE(run.progress.last(), (std::pair<qint64, qint64>{total, total}));
    QCOMPARE(run.result.rows, total);

    const QString detail =
        sales ? QStringLiteral("Satış Detayları") : QStringLiteral("Alış Detayları");
    const QString summary =
        sales ? QStringLiteral("Sarrafiye Dağılımı") : QStringLiteral("Sarrafiye Alış Dağılımı");
    const QStringList header =
        sales ? QStringList{"Tarih", "Gr", "Ürün", "Kat.", "Adet", "Fiyat", "Kar", "Toplam"}
              : QStringList{"Tarih", "Gr", "Ürün", "Kat.", "Adet", "Toplam"};
    const QString first_card =
        sales ? QStringLiteral("Toplam Ciro") : QStringLiteral("Toplam Ödeme (Gider)");

    if (format == Format::Pdf) {
        QString error;
        const QStringList pages = pdf_pages(path, &error);
        QVERIFY2(!pages.isEmpty(), qPrintable(error));
        if (sales) QVERIFY(pages.size() >= 2);
        // The header row on every page the detail table runs over.
        static const QRegularExpression line_date(
            QStringLiteral("(?m)^\\s*\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\s"));
        // The pattern wants a date and a time at the start of a line, so the date in the report's
        // title is not counted. The sum over the pages shows whether a page break lost or doubled
        // a line.
        qsizetype dated = 0;
        for (const QString& page : pages) {
            // Pages with no dated line, such as one holding only the tally or the cards, need not
            // repeat the detail header.
            const qsizetype lines = page.count(line_date);
            if (lines > 0)
                QVERIFY2(page.contains(QStringLiteral("Toplam")) &&
                             page.contains(QStringLiteral("Tarih")),
                         qPrintable(page.left(300)));
            dated += lines;
        }
        QCOMPARE(dated, qsizetype(o.lines.size()));
        const QString text = pages.join(QLatin1Char('\n'));
        QVERIFY(text.contains(BRACELET));
        QVERIFY(text.contains(COIN));
        // The line break in this name appears as a space in the PDF. Rings are only sold in the
        // seed, never bought back, so purchases cannot contain it.
        if (sales) QVERIFY(text.contains(QStringLiteral("Yüzük; \"Özel\" Satır")));
        QVERIFY2(text.contains(summary), qPrintable(pages.last()));
        QVERIFY(text.contains(format_tl(o.total)));
        QVERIFY(text.contains(first_card));
        // The PDF yields plain text and no cells, so the comparison by table below is for the
        // other two formats.
        return;
    }

    QString error;
    const QJsonArray tables = read_tables(python, exporting::extension_of(format), path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(tables.size(), 3);
    const QJsonObject lines = table_named(tables, detail);
    QVERIFY(!lines.isEmpty());
    QStringList got_header;
    for (const QJsonValue& h : lines["header"].toArray())
        got_header << h.toString();
    QCOMPARE(got_header, header);
    QStringList got;
    for (const QJsonValue& r : lines["rows"].toArray()) {
        if (format == Format::Csv) {
            got << csv_line(r.toArray());
        } else {
            QString line;
            QVERIFY(xlsx_line(r.toArray(), &line));
            got << line;
        }
    }
    // The oracle's query has no ORDER BY and its lines are sorted as text, so these must be too.
    // Row order is therefore not tested, but a missing, extra or doubled line is.
    got.sort();
    QCOMPARE(got, o.lines);

    const QJsonArray tally = table_named(tables, summary)["rows"].toArray();
    QCOMPARE(tally.size(), o.tally.size());
    // Compared by position: the oracle's tally comes out of a QMap in key order. With the seed
    // this is a single row, 28 coins sold or 9 bought back.
    for (int i = 0; i < tally.size(); ++i) {
        const QJsonArray r = tally[i].toArray();
        if (format == Format::Csv) {
            QCOMPARE(r[0].toString(), o.tally[i].first);
            QCOMPARE(r[1].toString(), QString::number(o.tally[i].second));
        } else {
            QCOMPARE(r[0].toObject()["s"].toString(), o.tally[i].first);
            QCOMPARE(r[1].toObject()["n"].toInteger(), o.tally[i].second);
        }
    }

    const QJsonArray cards_rows = table_named(tables, QStringLiteral("Özet"))["rows"].toArray();
    QCOMPARE(cards_rows.size(), cards);
    // The order must be that of the card rows, since they are compared by index. The count is left
    // out because it is no amount and is written without decimals.
    const QList<double> sums =
        sales ? QList<double>{o.total, o.profit, o.coins} : QList<double>{o.total, o.coins};
    for (int i = 0; i < sums.size(); ++i) {
        const QJsonArray r = cards_rows[i].toArray();
        // Both sides are rounded to two decimals, as sums of doubles added in another order may
        // differ in their last bits. Sales come to 273497.00, which the CSV writes as "273497,00".
        if (format == Format::Csv)
            QCOMPARE(r[1].toString(), fixed2(sums[i]).replace(QLatin1Char('.'), QLatin1Char(',')));
        else
            QCOMPARE(fixed2(xlsx_number(r[1])), fixed2(sums[i]));
    }
    // The last card counts pieces, not lines: 40 + 14 * 2 + 8 = 76 for sales, against 62 lines.
    const QJsonArray count = cards_rows[int(cards) - 1].toArray();
    if (format == Format::Csv) {
        QCOMPARE(count[1].toString(), QString::number(o.count));
        // The raw bytes: a byte order mark, CRLF line ends.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // These three bytes are the UTF-8 byte order mark. A reader may swallow them while
        // decoding, so they are looked for in the file itself.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Every line ends in CRLF; only the line break inside the quoted name stands alone.
        QCOMPARE(bytes.count("\n") - bytes.count("\r\n"), o.lines.filter(ODD).size());
    } else {
        QCOMPARE(xlsx_number(count[1]), double(o.count));
        QVERIFY(lines["header_bold"].toBool());
        // Freezing at A2 keeps row 1, the header, in view while the rows scroll.
        QCOMPARE(lines["freeze"].toString(), QStringLiteral("A2"));
        QCOMPARE(lines["formats"].toArray()[0].toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
        // The product column is as wide as its longest name, the date column as its date.
        const QJsonObject widths = lines["widths"].toObject();
        QVERIFY2(widths["C"].toDouble() >= BRACELET.size(),
                 qPrintable(QJsonDocument(widths).toJson()));
        // "dd.mm.yyyy hh:mm:ss" is 19 characters long; a narrower date column would show hash
        // marks in a spreadsheet.
        QVERIFY(widths["A"].toDouble() >= 19);
    }
}

void TstReportExport::empty_period_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("csv") << Format::Csv;
    QTest::newRow("xlsx") << Format::Xlsx;
    QTest::newRow("pdf") << Format::Pdf;
}

// A day without sales: the tables stand with their headers and no rows, the cards at zero.
void TstReportExport::empty_period() {
    QFETCH(Format, format);
    const QString python =
        python_with(format == Format::Xlsx ? QStringLiteral("openpyxl") : QString());
    if (format != Format::Pdf) REQUIRE_READER(python, "python3 (with python3-openpyxl) is missing");
    if (format == Format::Pdf)
        REQUIRE_READER(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                       "pdftotext (poppler-utils) is missing");
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    // The day is filled on purpose: the period must be what keeps the rows out, not an empty
    // database.
    seed_day(fx);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bos.") + exporting::extension_of(format));
    ExportRequest request = day_request(ReportType::Sales, format, path);
    // Both ends move together, so the period is still one whole day, now 15.03.2026, where
    // seed_day puts nothing.
    request.first = request.first.addDays(10);
    request.last = request.last.addDays(10);
    ExportWorker w(request);
    const Run run = run_export(w);
    QVERIFY2(run.result.ok, qPrintable(run.result.error));
    QCOMPARE(run.progress.last(), (std::pair<qint64, qint64>{4, 4})); // the four cards
    if (format == Format::Pdf) {
        QString error;
        const QStringList pages = pdf_pages(path, &error);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("Satış Detayları")));
        QVERIFY(pages[0].contains(QStringLiteral("Toplam Ciro")));
        return;
    }
    QString error;
    const QJsonArray tables = read_tables(python, exporting::extension_of(format), path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(tables.size(), 3);
    const QJsonObject lines = table_named(tables, QStringLiteral("Satış Detayları"));
    QCOMPARE(lines["header"].toArray().size(), 8);
    QVERIFY(lines["rows"].toArray().isEmpty());
    QVERIFY(table_named(tables, QStringLiteral("Sarrafiye Dağılımı"))["rows"].toArray().isEmpty());
    const QJsonArray first =
        table_named(tables, QStringLiteral("Özet"))["rows"].toArray()[0].toArray();
    // A zero sum is written out as a figure and not left empty.
    if (format == Format::Csv)
        QCOMPARE(first[1].toString(), QStringLiteral("0,00"));
    else
        QCOMPARE(xlsx_number(first[1]), 0.0);
}

void TstReportExport::stock_read_back_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("comparison");
    for (const char* backend : {"sqlite", "mariadb"})
        for (bool comparison : {false, true})
            QTest::addRow("%s %s", backend, comparison ? "comparison" : "standard")
                << QString::fromLatin1(backend) << comparison;
}

// The stock tab's cards as a workbook: today's grams and coins agree with plain SQL over the
// products, and the day's sales after the comparison's start are undone in its start figures.
void TstReportExport::stock_read_back() {
    QFETCH(bool, comparison);
    const QString python = python_with(QStringLiteral("openpyxl"));
    REQUIRE_READER(python, "python3 with python3-openpyxl is missing");
    OPEN_BACKEND(fx);
    seed_day(fx);
    // Read after seeding, so the expected stock is whatever the products table holds at that
    // point. Coins are left out because they are counted by piece, and the NULL test keeps out
    // products without a category.
    const double grams =
        fx.scalar(
              QStringLiteral("SELECT SUM(weight_gr * stock_quantity) FROM products WHERE "
                             "shop_id = 1 AND category IS NOT NULL AND category <> 'Sarrafiye'"))
            .toDouble();
    // The same sum weighted by purity, which gives the fine gold content instead of the gross
    // weight.
    const double has = fx.scalar(QStringLiteral("SELECT SUM(weight_gr * base_purity * "
                                                "stock_quantity) FROM products WHERE shop_id = 1 "
                                                "AND category IS NOT NULL AND category <> "
                                                "'Sarrafiye'"))
                           .toDouble();
    const qint64 coins = fx.scalar(QStringLiteral("SELECT stock_quantity FROM products WHERE "
                                                  "shop_id = 1 AND name = ?"),
                                   {COIN})
                             .toLongLong();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stok.xlsx"));
    ExportRequest request = day_request(ReportType::Stock, Format::Xlsx, path);
    // The start lies after the previous day's sale at 12:00 and before DAY's first one, so exactly
    // DAY's movements fall between start and end.
    if (comparison)
        request.stock_range = ReportsWorker::Range{QDateTime(DAY.addDays(-1), QTime(23, 59, 59)),
                                                   QDateTime(DAY.addDays(1), QTime(23, 59, 59))};
    ExportWorker w(request);
    const Run run = run_export(w);
    QVERIFY2(run.result.ok, qPrintable(run.result.error));
    QString error;
    const QJsonArray tables = read_tables(python, QStringLiteral("xlsx"), path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray cards = table_named(tables, QStringLiteral("Stok Kartları"))["rows"].toArray();
    // A chosen range replaces the four standard cards with a single one, titled with the range's
    // dates.
    QCOMPARE(cards.size(), comparison ? 1 : 4);
    const QJsonArray first = cards[0].toArray();
    QCOMPARE(first[0].toObject()["s"].toString(),
             comparison ? QStringLiteral("Özel Aralık: 04.03.2026 - 06.03.2026")
                        : QStringLiteral("Günlük Stok"));
    // Fine gold now, then the gross grams now and at the start.
    QCOMPARE(fixed2(xlsx_number(first[1])), fixed2(has));
    // The start figure works backwards from the present one: sold grams are added and bought ones
    // taken off. (40 - 3) * 12.35 + 8 * 3.2 = 482.55 g more than now. The other shop's sale of the
    // day must not enter it.
    QCOMPARE(fixed2(xlsx_number(first[3])), fixed2(grams));
    // Sold on DAY: 40 bracelets and 8 rings; bought back: 3 bracelets (all after the start).
    if (comparison)
        QCOMPARE(fixed2(xlsx_number(first[4])), fixed2(grams + (40 - 3) * 12.35 + 8 * 3.2));
    const QJsonArray coin_rows =
        table_named(tables, QStringLiteral("Sarrafiye Stoku"))["rows"].toArray();
    QVERIFY(!coin_rows.isEmpty());
    const QJsonArray coin = coin_rows[0].toArray();
    QCOMPARE(coin[2].toObject()["n"].toInteger(), coins);
    // Undone in the same way: 28 sold and 9 bought back make the start 19 coins higher than the
    // present stock.
    if (comparison) // 14 sales of 2 and 3 buy-backs of 3 after the start
        QCOMPARE(coin[3].toObject()["n"].toInteger(), coins + 14 * 2 - 3 * 3);
}

void TstReportExport::cancel_keeps_old_file_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("after_steps"); // progress reports before the cancel
    QTest::newRow("csv at once") << Format::Csv << 1;
    QTest::newRow("csv mid-table") << Format::Csv << 2;
    QTest::newRow("xlsx mid-table") << Format::Xlsx << 2;
    QTest::newRow("pdf mid-table") << Format::Pdf << 2;
}

// A cancel between two chunks: no file of the new export, and the old file's bytes as they were.
void TstReportExport::cancel_keeps_old_file() {
    QFETCH(Format, format);
    QFETCH(int, after_steps);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    // One product and one sale are enough here, as the case needs many lines and not varied ones.
    const qint64 p = add_product(fx, BRACELET, QStringLiteral("Bilezik"), 10.0, 1);
    QVector<Item> items;
    // Ten lines more than a chunk holds, so the detail table cannot be done in one step and a
    // cancel can fall in its middle.
    for (int i = 0; i < ExportWorker::CHUNK_ROWS + 10; ++i)
        items << Item{p, 1, 100.0 + i, 1.0};
    add_sale(fx, QStringLiteral("SALE"), QDateTime(DAY, QTime(10, 0)), items);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.") + exporting::extension_of(format));
    // A file of the same name with known bytes stands there first, to show whether the export
    // touches it before it is complete.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski rapor");
    old.close();
    ExportWorker w(day_request(ReportType::Sales, format, path));
    int steps = 0;
    w.set_step_hook([&] {
        // Equality makes the hook cancel exactly once. The counter is read only after run_export
        // has waited for the worker, so the two threads do not use it at the same time.
        if (++steps == after_steps) w.cancel();
    });
    const Run run = run_export(w);
    QVERIFY(run.result.cancelled);
    QVERIFY(!run.result.ok);
    // No further step may be reported after the cancel, which shows that the worker stopped at
    // once and did not run on to the end.
    QCOMPARE(steps, after_steps);
    QCOMPARE(files_in(dir.path()), QStringList{QFileInfo(path).fileName()});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("eski rapor"));
}

void TstReportExport::failure_leaves_nothing_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("target"); // under the case's folder
    QTest::addColumn<QString>("error");  // a part of the message
    // Three formats with five targets each make 15 rows. The targets carry no extension, as the
    // request's path is handed to the worker unchanged.
    for (const auto& [name, format] :
         {std::pair{"csv", Format::Csv}, std::pair{"xlsx", Format::Xlsx},
          std::pair{"pdf", Format::Pdf}}) {
        QTest::addRow("%s: folder missing", name) << format << "yok/rapor"
                                                  << "klasörüne yazılamıyor";
        QTest::addRow("%s: folder is a file", name) << format << "dosya/rapor"
                                                    << "klasörüne yazılamıyor";
        QTest::addRow("%s: read-only folder", name) << format << "salt/rapor"
                                                    << "klasörüne yazılamıyor";
        // Found only at the end, when the finished file cannot take the name.
        QTest::addRow("%s: name is a folder", name) << format << "klasor"
                                                    << "kaydedilemedi";
        // A disk that fills up while the file is written: no file may grow past 4 KiB.
        QTest::addRow("%s: disk full", name) << format << "dolu"
                                             << "yazılamadı";
    }
}

// A write that fails is reported with its reason, and leaves no file behind.
void TstReportExport::failure_leaves_nothing() {
    QFETCH(Format, format);
    QFETCH(QString, target);
    QFETCH(QString, error);
    DbFixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    seed_day(fx);
    QTemporaryDir dir;
    // The folder "klasor" has content, so the finished file can neither take its name nor replace
    // it.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("klasor/icinde")));
    QFile file(dir.filePath(QStringLiteral("dosya")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString read_only = dir.filePath(QStringLiteral("salt"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("salt")));
    QVERIFY(QFile::setPermissions(read_only, QFile::ReadOwner | QFile::ExeOwner));
    // Runs on every way out, also when a failed check returns early. Declared after dir, it is
    // destroyed first, so the folder is writable again before the temporary directory is removed.
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(read_only, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (target.startsWith(QLatin1String("salt/")) && QFileInfo(read_only).isWritable())
        QSKIP("this user writes into read-only folders (root): the other rows cover the failure");
    // Taken once the case's own files and folders are in place, so that anything the export leaves
    // in one of the three folders shows as a difference.
    const QStringList before = files_in(dir.path()) + files_in(read_only) +
                               files_in(dir.filePath(QStringLiteral("klasor")));
    ExportWorker w(day_request(ReportType::Sales, format, dir.filePath(target)));
    Run run;
    if (target == QLatin1String("dolu")) {
        // A write past the limit fails with EFBIG, as on a full disk (SIGXFSZ ignored). Only
        // while the export runs: the database was written before and is only read now.
        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without special rights.
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        // By default this signal ends the process. It is ignored before the limit drops and
        // restored only after the limit is lifted, so no write in between can kill the test. Both
        // settings hold for the whole process and thus reach the worker's thread.
        const auto old_handler = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        run = run_export(w);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
    } else {
        run = run_export(w);
    }
    QVERIFY(!run.result.ok);
    // A failure must not pass for a cancel, as the two are reported to the user differently.
    QVERIFY(!run.result.cancelled);
    QVERIFY2(run.result.error.contains(error), qPrintable(run.result.error));
    QCOMPARE(files_in(dir.path()) + files_in(read_only) +
                 files_in(dir.filePath(QStringLiteral("klasor"))),
             before);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TstReportExport)
#include "tst_report_export.moc"
