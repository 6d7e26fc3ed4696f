/*
 * Checks how gold and currency rates are read from a JSON feed and fetched over HTTP. The parsing
 * rules are tried first without any network: single prices through clean_float(), then whole feeds
 * through _parse_harem_data(), whose result must follow the order of key_table(). After that
 * fetch_rates() runs against a scripted server, a closed port and a separate vendor process. A
 * failed fetch must give an empty result and a console line instead of an exception, so standard
 * output is captured and its wording is part of what is tested. Each test builds its own service
 * and server, and only the constant key lists and the feed builder are shared.
 */
#include "closed_port.h"
#include "scripted_http_server.h"
#include "services/rate_service.h"
#include "test_support.h"
#include "vendor_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(ScriptedHttpServer::Mode)

namespace {

// The order matters as much as the content: record.keys() is compared with this list as a whole,
// so it has to match the row order of LiveRateService::key_table().
const QStringList ALL_RATE_KEYS = {
    "HAS",        "USD",      "EUR",         "CEYREK_YENI", "YARIM_YENI", "TAM_YENI", "CEYREK_ESKI",
    "YARIM_ESKI", "TAM_ESKI", "GREMSE_YENI", "GREMSE_ESKI", "22_AYAR",    "14_AYAR",  "ONS"};

// Feed keys in a deliberately different order from the key table.
const QStringList ALL_FEED_KEYS = {
    "ons",         "14_ayar",  "22_ayar",    "eski_gremse", "yeni_gremse", "eski_tam", "eski_yarim",
    "eski_ceyrek", "yeni_tam", "yeni_yarim", "yeni_ceyrek", "euro",        "dolar",    "has_altin"};

// Builds a feed in which each key has its own price, so a swapped key shows up as a wrong number.
// The price comes from the key's place in ALL_FEED_KEYS counted from 1: "ons" is first and gets
// "1.950,45", "has_altin" is fourteenth and gets "14.950,45". QJsonObject sorts its keys, so the
// list decides the prices but not the order in the text.
QByteArray full_feed_text(bool wrapped) {
    QJsonObject feed;
    int i = 0;
    for (const QString& key : ALL_FEED_KEYS) {
        ++i;
        // Prices use the feed's notation, with a point between thousands and a comma before the
        // decimals. "dusuk" and "tarih" are there as extra fields the parser has to pass over.
        feed.insert(key, QJsonObject{{"alis", QStringLiteral("%1.950,45").arg(i)},
                                     {"satis", QStringLiteral("%1.960,55").arg(i)},
                                     {"dusuk", "1"},
                                     {"tarih", "20-12-2026"}});
    }
    // The service accepts both shapes: the entries under "data" next to a "status", or the entries
    // directly at the top level.
    const QJsonObject answer = wrapped ? QJsonObject{{"status", "success"}, {"data", feed}} : feed;
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Empty parts are skipped, so the newline that ends the captured output does not count as a last,
// empty line. With nothing captured the result is an empty string.
QString last_line(const QString& captured) {
    const QStringList lines = captured.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

} // namespace

// Qt Test runs the slot named X_data before X and then calls X once per row, so the names of each
// pair have to stay in step.
class TestRateService : public QObject {
    Q_OBJECT

private slots:
    void clean_float_rule_data();
    void clean_float_rule();
    void key_table_names_and_icons_data();
    void key_table_names_and_icons();
    void parse_full_feed_in_key_table_order();
    void parse_skips_unreadable_price_only();
    void parse_rejects_entry_that_is_not_an_object();
    void endpoint_address();
    void fetch_against_scripted_server_data();
    void fetch_against_scripted_server();
    void fetch_refused_connection();
    void fetch_read_timeout();
    void fetch_dropped_connection();
    void fetch_from_stand_in_market();
    void fetch_from_stand_in_rates_file_data();
    void fetch_from_stand_in_rates_file();
    void default_time_out_is_ten_seconds();
};

// The rows spell out the number rule. In text, points are dropped and the comma becomes the
// decimal point, so "2.950,45" reads as 2950.45. Empty text, null, false and an absent key all
// count as zero. Anything else that is not a plain number is unreadable, which is a different
// result from zero.
void TestRateService::clean_float_rule_data() {
    QTest::addColumn<QByteArray>("json"); // the value under "v"; empty = key absent
    // Kept apart from expected because the parser treats the two cases differently: a zero price
    // stays in the record, while an unreadable one removes the entry.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("expected");
    QTest::newRow("grouped decimal") << QByteArray(R"("2.950,45")") << true << 2950.45;
    QTest::newRow("comma decimal") << QByteArray(R"("34,15")") << true << 34.15;
    QTest::newRow("integer text") << QByteArray(R"("2950")") << true << 2950.0;
    QTest::newRow("empty text") << QByteArray(R"("")") << true << 0.0;
    QTest::newRow("point text loses point") << QByteArray(R"("12.5")") << true << 125.0;
    // A real JSON number skips the text rule. 12.5 stays 12.5 here, while the text "12.5" in the
    // row above loses its point and becomes 125.
    QTest::newRow("json number kept") << QByteArray("12.5") << true << 12.5;
    QTest::newRow("json integer") << QByteArray("2950") << true << 2950.0;
    QTest::newRow("json zero") << QByteArray("0") << true << 0.0;
    QTest::newRow("null") << QByteArray("null") << true << 0.0;
    QTest::newRow("absent") << QByteArray() << true << 0.0;
    QTest::newRow("false") << QByteArray("false") << true << 0.0;
    QTest::newRow("negative") << QByteArray(R"("-1,5")") << true << -1.5;
    QTest::newRow("blanks around") << QByteArray(R"(" 3,5 ")") << true << 3.5;
    QTest::newRow("plus sign") << QByteArray(R"("+7")") << true << 7.0;
    QTest::newRow("zero text") << QByteArray(R"("0")") << true << 0.0;
    QTest::newRow("word") << QByteArray(R"("abc")") << false << 0.0;
    QTest::newRow("json array") << QByteArray("[1]") << false << 0.0;
    QTest::newRow("json object") << QByteArray(R"({"a":1})") << false << 0.0;
    QTest::newRow("true") << QByteArray("true") << false << 0.0;
    // Unlike the empty text above, blanks alone are no zero, although blanks around a number are
    // accepted. The check for empty text therefore has to see the value before it is trimmed.
    QTest::newRow("blanks only") << QByteArray(R"("   ")") << false << 0.0;
    QTest::newRow("two commas") << QByteArray(R"("1,2,3")") << false << 0.0;
    QTest::newRow("exponent") << QByteArray(R"("1e5")") << false << 0.0;
    QTest::newRow("infinity") << QByteArray(R"("inf")") << false << 0.0;
    QTest::newRow("blank inside") << QByteArray(R"("2 950")") << false << 0.0;
    QTest::newRow("sign only") << QByteArray(R"("-")") << false << 0.0;
}

void TestRateService::clean_float_rule() {
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(double, expected);
    // For the absent row the object stays empty, and holder.value("v") then gives an undefined
    // value, which is what a missing price looks like to the parser.
    const QJsonObject holder =
        json.isEmpty() ? QJsonObject() : QJsonDocument::fromJson("{\"v\":" + json + "}").object();
    // A typing error in a row would make fromJson() return an empty document, and the row would
    // quietly test the absent case instead of its own.
    if (!json.isEmpty()) QVERIFY2(holder.contains("v"), "bad test row");
    const std::optional<double> got = LiveRateService::clean_float(holder.value("v"));
    QCOMPARE(got.has_value(), readable);
    // got may be read only here: the comparison above has already ended the test if its state
    // differs from readable.
    if (readable) QCOMPARE(*got, expected);
}

void TestRateService::key_table_names_and_icons_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("feed_key");
    QTest::addColumn<QString>("rate_key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    const QString medal = QString::fromUcs4(U"\U0001F947");
    const QString dollar = QString::fromUcs4(U"\U0001F4B2");
    const QString euro = QString::fromUcs4(U"\U0001F4B6");
    const QString coin = QString::fromUcs4(U"\U0001FA99");
    const QString bag = QString::fromUcs4(U"\U0001F4B0");
    const QString box = QString::fromUcs4(U"\U0001F4E6");
    const QString ring = QString::fromUcs4(U"\U0001F48D");
    // The scales sign is two code points, the symbol and a variation selector. Both belong to the
    // expected text, so a table entry without the selector would not match.
    const QString scales = QString::fromUcs4(U"\u2696\uFE0F");
    // Counts the rows as they are added, so the order of the calls below is itself the expected
    // table order. A new entry has to be inserted at its real position.
    int r = 0;
    auto row = [&r](const char* feed, const char* key, const QString& name, const QString& icon) {
        QTest::newRow(key) << r++ << QString(feed) << QString(key) << name << icon;
    };
    row("has_altin", "HAS", "Has Altın", medal);
    row("dolar", "USD", "ABD Doları", dollar);
    row("euro", "EUR", "Euro", euro);
    row("yeni_ceyrek", "CEYREK_YENI", "Yeni Çeyrek", coin);
    row("yeni_yarim", "YARIM_YENI", "Yeni Yarım", coin);
    row("yeni_tam", "TAM_YENI", "Yeni Tam", bag);
    // No icon is expected for this row and the next. A null QString equals an empty one, so the
    // table may hold either.
    row("eski_ceyrek", "CEYREK_ESKI", "Eski Çeyrek", QString());
    row("eski_yarim", "YARIM_ESKI", "Eski Yarım", QString());
    row("eski_tam", "TAM_ESKI", "Eski Tam", bag);
    row("yeni_gremse", "GREMSE_YENI", "Yeni Gremse", box);
    row("eski_gremse", "GREMSE_ESKI", "Eski Gremse", box);
    row("22_ayar", "22_AYAR", "22 Ayar Bilezik", ring);
    row("14_ayar", "14_AYAR", "14 Ayar Altın", ring);
    row("ons", "ONS", "Ons Altın", scales);
}

void TestRateService::key_table_names_and_icons() {
    QFETCH(int, row);
    QFETCH(QString, feed_key);
    QFETCH(QString, rate_key);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    const auto& table = LiveRateService::key_table();
    // Checked before indexing so that table[row] stays in range. It also makes a newly added table
    // entry fail until this test covers it.
    QCOMPARE(int(table.size()), 14);
    QCOMPARE(table[row].feed_key, feed_key);
    QCOMPARE(table[row].rate_key, rate_key);
    QCOMPARE(table[row].name, name);
    QCOMPARE(table[row].icon, icon);
}

// Feeds the flat form of the full feed to the parser and checks the order, names, icons and prices
// it returns.
void TestRateService::parse_full_feed_in_key_table_order() {
    const QJsonObject feed = QJsonDocument::fromJson(full_feed_text(false)).object();
    const RatesRecord record = LiveRateService::_parse_harem_data(feed);
    // The keys must come out in table order, although the feed text has them sorted by feed key.
    QCOMPARE(record.keys(), ALL_RATE_KEYS);
    for (const RateKeyRow& row : LiveRateService::key_table()) {
        const RateEntry* e = record.find(row.rate_key);
        QVERIFY(e);
        QCOMPARE(e->name, row.name);
        QCOMPARE(e->icon, row.icon);
        // Recovers the number full_feed_text() used for this key. For "dolar" the index is 12, so
        // i is 13 and the prices must be 13950.45 and 13960.55. A key missing from the list would
        // give i = 0 and fail the comparison.
        const int i = int(ALL_FEED_KEYS.indexOf(row.feed_key)) + 1;
        // QCOMPARE compares doubles with a small tolerance, so the sum does not have to match the
        // parsed number to the last bit.
        QCOMPARE(e->buy, i * 1000 + 950.45);
        QCOMPARE(e->sell, i * 1000 + 960.55);
    }
}

// One bad price costs only its own entry. "dolar" is dropped as a whole because "kapalı" is no
// number, although its other price is fine. "has_altin" and "yeni_ceyrek" stay with a buy price of
// 0, since empty and missing both read as zero. "gumus" is not in the table, so its value of 17
// does no harm even though it is not an object.
void TestRateService::parse_skips_unreadable_price_only() {
    const QJsonObject feed = QJsonDocument::fromJson(R"({
        "has_altin": {"alis": "", "satis": "2.950,50"},
        "dolar": {"alis": "34,10", "satis": "kapalı"},
        "euro": {"alis": 36.5, "satis": 36.9},
        "yeni_ceyrek": {"satis": "4.800"},
        "bitcoin": {"alis": "1", "satis": "2"},
        "gumus": 17
    })")
                                 .object();
    const RatesRecord record = LiveRateService::_parse_harem_data(feed);
    QCOMPARE(record.keys(), QStringList({"HAS", "EUR", "CEYREK_YENI"}));
    QCOMPARE(record.find("HAS")->buy, 0.0);
    QCOMPARE(record.find("HAS")->sell, 2950.5);
    QCOMPARE(record.find("EUR")->buy, 36.5);
    QCOMPARE(record.find("EUR")->sell, 36.9);
    QCOMPARE(record.find("CEYREK_YENI")->buy, 0.0);
    QCOMPARE(record.find("CEYREK_YENI")->sell, 4800.0);
}

// A known key whose value is not an object is treated more strictly than an unreadable price: the
// parser throws and the good "has_altin" entry is lost too. fetch_rates() turns this into a failed
// fetch, as the "entry not an object" row further down shows.
void TestRateService::parse_rejects_entry_that_is_not_an_object() {
    const QJsonObject feed =
        QJsonDocument::fromJson(R"({"has_altin": {"alis": "1", "satis": "2"}, "dolar": 34.5})")
            .object();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LiveRateService::_parse_harem_data(feed));
}

// The file name is appended to the base address as given. Without an argument the base comes from
// VELMORA_API_BASE_URL, which is fixed when the program is built.
void TestRateService::endpoint_address() {
    QCOMPARE(LiveRateService(QStringLiteral("http://h:1/api")).api_url().toString(),
             QStringLiteral("http://h:1/api/api_rates.php"));
    QCOMPARE(LiveRateService().api_url().toString(),
             QString::fromUtf8(VELMORA_API_BASE_URL) + QStringLiteral("/api_rates.php"));
}

void TestRateService::fetch_against_scripted_server_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("has_result");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("line"); // the console line, or its start for the error line

    const QString invalid = LiveRateService::LINE_INVALID;
    // The closing colon and blank are more than wording: the test takes a line that ends this way
    // as a beginning to match and any other line as the full text.
    const QString error = QStringLiteral("❌ HATA: API veri çekme hatası: ");
    QTest::newRow("wrapped, all keys")
        << 200 << full_feed_text(true) << true << ALL_RATE_KEYS << QString();
    QTest::newRow("flat, all keys")
        << 200 << full_feed_text(false) << true << ALL_RATE_KEYS << QString();
    QTest::newRow("flat, only has_altin")
        << 200 << QByteArray(R"({"has_altin": {"alis": "2.940,10", "satis": "2.950,45"}})") << true
        << QStringList{"HAS"} << QString();
    // A successful answer without entries is still a result, only an empty one. Callers can
    // therefore tell "no rates" from "fetch failed".
    QTest::newRow("success without data")
        << 200 << QByteArray(R"({"status": "success"})") << true << QStringList() << QString();
    QTest::newRow("success, empty data")
        << 200 << QByteArray(R"({"status": "success", "data": {}})") << true << QStringList()
        << QString();
    QTest::newRow("error without has_altin")
        << 200 << QByteArray(R"({"status": "error", "message": "x"})") << false << QStringList()
        << invalid;
    // The presence of "has_altin" decides here, not the status: the answer is read as a flat feed
    // in spite of "error".
    QTest::newRow("error with has_altin is flat")
        << 200 << QByteArray(R"({"status": "error", "has_altin": {"alis": 1, "satis": 2}})") << true
        << QStringList{"HAS"} << QString();
    // The body is a complete, valid feed, so this row shows that the HTTP status alone is enough
    // to refuse it.
    QTest::newRow("status 500") << 500 << full_feed_text(true) << false << QStringList() << invalid;
    QTest::newRow("status 404") << 404 << QByteArray("Not Found") << false << QStringList()
                                << invalid;
    QTest::newRow("not json") << 200 << QByteArray("<html>bakım</html>") << false << QStringList()
                              << error;
    // Exactly one byte order mark is tolerated, and only at the very start. After a blank, or
    // followed by a second one, it makes the body unreadable, as the next rows show.
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("UTF-8 BOM before the feed")
        << 200 << bom + full_feed_text(true) << true << ALL_RATE_KEYS << QString();
    QTest::newRow("UTF-8 BOM after blanks")
        << 200 << " " + bom + full_feed_text(true) << false << QStringList() << error;
    QTest::newRow("two UTF-8 BOMs")
        << 200 << bom + bom + full_feed_text(true) << false << QStringList() << error;
    QTest::newRow("UTF-16 BOM") << 200 << "\xFF\xFE" + full_feed_text(true) << false
                                << QStringList() << error;
    QTest::newRow("json array") << 200 << QByteArray(R"([{"has_altin": {}}])") << false
                                << QStringList() << error;
    QTest::newRow("entry not an object")
        << 200
        << QByteArray(R"({"status": "success", "data": {"has_altin": {"alis": 1, "satis": 2},)"
                      R"( "dolar": 34.5}})")
        << false << QStringList() << error;
    QTest::newRow("data not an object")
        << 200 << QByteArray(R"({"status": "success", "data": "bakım"})") << false << QStringList()
        << error;
    QTest::newRow("unknown keys ignored")
        << 200
        << QByteArray(R"({"status": "success", "extra": 1, "data": {"gumus": {"alis": 1,)"
                      R"( "satis": 2}, "euro": {"alis": "36,5", "satis": "36,9", "x": []}}})")
        << true << QStringList{"EUR"} << QString();
    // Only HAS goes, because of "yok"; ONS is kept and the fetch counts as a success without any
    // console line.
    QTest::newRow("word as a price")
        << 200
        << QByteArray(R"({"status": "success", "data": {"has_altin": {"alis": "1", "satis":)"
                      R"( "yok"}, "ons": {"alis": "2.650,1", "satis": "2.651,3"}}})")
        << true << QStringList{"ONS"} << QString();
}

// Each row sends one scripted answer through the whole path, from HTTP request to record, then
// checks the result, the console output and the request the server saw.
void TestRateService::fetch_against_scripted_server() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, has_result);
    QFETCH(QStringList, keys);
    QFETCH(QString, line);

    ScriptedHttpServer server;
    server.respond(status, body);
    FetchedRates result;
    QString captured;
    {
        // The capture lives only in this block, so messages printed by failing checks below are
        // not swallowed. The text has to be copied out before the block ends.
        testsupport::StdoutCapture capture;
        result = LiveRateService(server.base_url(), 2000).fetch_rates();
        captured = capture.text();
    }
    QCOMPARE(result.has_value(), has_result);
    if (has_result) QCOMPARE(result->keys(), keys);
    // An empty expected line means that a successful fetch prints nothing at all.
    if (line.isEmpty()) {
        QVERIFY2(captured.isEmpty(), qPrintable(captured));
    } else {
        QCOMPARE(captured.count('\n'), 1);
        QVERIFY2(line.endsWith(": ") ? last_line(captured).startsWith(line)
                                     : last_line(captured) == line,
                 qPrintable(captured));
        if (line.endsWith(": "))
            QVERIFY(last_line(captured).size() > line.size()); // the description follows
    }
    const auto requests = server.requests();
    // One call makes one request, including the rows that fail: an error status or an unreadable
    // body is not retried within fetch_rates().
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].target, QByteArray("/api/api_rates.php"));
}

// Nobody listening must be reported as its own case, with the complete line compared. The 7000
// belongs to the fixed text and is expected whatever port closed_port() returned.
void TestRateService::fetch_refused_connection() {
    const quint16 port = testsupport::closed_port();
    testsupport::StdoutCapture capture;
    const FetchedRates result =
        LiveRateService(QStringLiteral("http://127.0.0.1:%1/api").arg(port), 2000).fetch_rates();
    QVERIFY(!result.has_value());
    QCOMPARE(
        capture.text(),
        QStringLiteral("⚠️ Uyarı: API (7000) bağlanılamadı. (Sunucu kapalı olabilir)\n"));
}

// The server is set to Silent mode, so the one-second limit given to the service decides when the
// call ends. The line differs from that of a refused connection, which lets a user tell a slow
// server from an absent one.
void TestRateService::fetch_read_timeout() {
    ScriptedHttpServer server;
    server.set_mode(ScriptedHttpServer::Mode::Silent);
    testsupport::StdoutCapture capture;
    const FetchedRates result = LiveRateService(server.base_url(), 1000).fetch_rates();
    QVERIFY(!result.has_value());
    QCOMPARE(
        capture.text(),
        QStringLiteral("⏳ Bilgi: API yanıt vermekte gecikti. (Timeout). Tekrar deneniyor...\n"));
}

// The connection is cut after it was made. The description after the prefix is not pinned, but
// there has to be one, hence the length check.
void TestRateService::fetch_dropped_connection() {
    ScriptedHttpServer server;
    server.set_mode(ScriptedHttpServer::Mode::Drop);
    testsupport::StdoutCapture capture;
    QVERIFY(!LiveRateService(server.base_url(), 2000).fetch_rates().has_value());
    const QString line = last_line(capture.text());
    QVERIFY2(line.startsWith(QStringLiteral("❌ HATA: API veri çekme hatası: ")) &&
                 line.size() > QStringLiteral("❌ HATA: API veri çekme hatası: ").size(),
             qPrintable(line));
}

// Fetches three times from one process with the same service object, so a service that works only
// for its first request would fail here. The prices are not known in advance, so only their
// relations are checked.
void TestRateService::fetch_from_stand_in_market() {
    testsupport::VendorProcess vendor;
    QVERIFY2(vendor.start({"--seed", "7"}), qPrintable(vendor.last_error()));
    const LiveRateService service(vendor.base_url());
    for (int round = 0; round < 3; ++round) {
        const FetchedRates rates = service.fetch_rates();
        QVERIFY(rates.has_value());
        QCOMPARE(rates->keys(), ALL_RATE_KEYS);
        for (const auto& [key, entry] : rates->entries()) {
            QVERIFY2(entry.buy > 0 && entry.buy < entry.sell, qPrintable(key));
            // Needed beside the check above, since an infinite sell price would still be greater
            // than the buy price.
            QVERIFY(std::isfinite(entry.sell));
        }
    }
}

void TestRateService::fetch_from_stand_in_rates_file_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("wrapped") << full_feed_text(true) << ALL_RATE_KEYS;
    QTest::newRow("flat") << QByteArray(
                                 R"({"has_altin": {"alis": "2.940,10", "satis": "2.950,45"}})")
                          << QStringList{"HAS"};
    QTest::newRow("wrapped after a UTF-8 BOM")
        << QByteArray("\xEF\xBB\xBF") + full_feed_text(true) << ALL_RATE_KEYS;
}

void TestRateService::fetch_from_stand_in_rates_file() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    // Declared before the vendor process, so the process is gone before the folder with its rates
    // file is deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath("rates.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    // Closing writes out what is still buffered. Without it the vendor process could start on an
    // incomplete file.
    f.close();
    testsupport::VendorProcess vendor;
    QVERIFY2(vendor.start({"--rates-file", path}), qPrintable(vendor.last_error()));
    const FetchedRates rates = LiveRateService(vendor.base_url()).fetch_rates();
    QVERIFY(rates.has_value());
    QCOMPARE(rates->keys(), keys);
    // Prices are compared only for the flat row; for the full feeds the key list is enough, since
    // parse_full_feed_in_key_table_order() covers their numbers.
    if (keys == QStringList{"HAS"}) {
        QCOMPARE(rates->find("HAS")->buy, 2940.10);
        QCOMPARE(rates->find("HAS")->sell, 2950.45);
    }
}

// The constant is compared directly. The delayed answer then shows that a service built without a
// limit waits at least 1.5 seconds; the full ten seconds are not measured.
void TestRateService::default_time_out_is_ten_seconds() {
    QCOMPARE(VendorHttp::DEFAULT_TIMEOUT_MS, 10000);
    // The service's default time-out is the HTTP client's: a stand-in slower than that is still
    // waited for within ten seconds.
    testsupport::VendorProcess vendor;
    QVERIFY2(vendor.start({"--delay-ms", "1500"}), qPrintable(vendor.last_error()));
    QVERIFY(LiveRateService(vendor.base_url()).fetch_rates().has_value());
}

QTEST_GUILESS_MAIN(TestRateService)
#include "tst_rate_service.moc"
