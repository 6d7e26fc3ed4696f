// The rate endpoint of the vendor stand-in as a real child process: the simulated market,
// a fixed answer from a file, and answers that come late.
#include "test_support.h"
#include "vendor_process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using testsupport::VendorProcess;

namespace {

// Starts the vendor server as a child process with the options under test and reads its rate
// endpoint over real HTTP. serve() launches the process, rates() turns one asynchronous request
// into a blocking call, and turkish_to_double() makes the price texts comparable as numbers. The
// tests share the network manager nam_, but a process belongs to the test that started it, so
// seeds, files and delays do not carry over. The delay tests also send requests through nam_
// directly, because they need several replies in flight or a short timeout.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QJsonObject json;
};

// Drops the thousands dots before turning the comma into a point, so "2.950,45" becomes "2950.45";
// in the other order the decimal point would be dropped too. Empty or unreadable text gives -1.0,
// which falls below every band and so fails the price checks.
double turkish_to_double(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : -1.0;
}

const QStringList FEED_KEYS{
    QStringLiteral("has_altin"),   QStringLiteral("dolar"),       QStringLiteral("euro"),
    QStringLiteral("yeni_ceyrek"), QStringLiteral("yeni_yarim"),  QStringLiteral("yeni_tam"),
    QStringLiteral("eski_ceyrek"), QStringLiteral("eski_yarim"),  QStringLiteral("eski_tam"),
    QStringLiteral("yeni_gremse"), QStringLiteral("eski_gremse"), QStringLiteral("22_ayar"),
    QStringLiteral("14_ayar"),     QStringLiteral("ons")};

} // namespace

class TstVendorRates : public QObject {
    Q_OBJECT

private:
    // Rates need no shop or account: an empty data file is enough.
    static std::unique_ptr<VendorProcess> serve(const QStringList& serve_args = {}) {
        auto v = std::make_unique<VendorProcess>();
        // QVERIFY returns without a value, so a helper that returns a pointer cannot use it; a
        // failed start ends the whole test program instead.
        if (!v->start(serve_args)) qFatal("serve: %s", qPrintable(v->last_error()));
        return v;
    }

    // Runs a local event loop until the reply finishes. Without an HTTP answer the status is 0,
    // and a body that is not a JSON object leaves json empty while body keeps the raw bytes.
    HttpResult rates(VendorProcess& v) {
        QNetworkRequest request(QUrl(v.base_url() + QStringLiteral("/api_rates.php")));
        // Bounds the wait: a silent server ends the request after 10 seconds, which still emits
        // finished and so quits the loop.
        request.setTransferTimeout(10000);
        QNetworkReply* reply = nam_.get(request);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.json = QJsonDocument::fromJson(r.body).object();
        reply->deleteLater();
        return r;
    }

    QNetworkAccessManager nam_;

private slots:
    // Qt Test runs these slots in the order declared; the one ending in _data only supplies rows
    // to the test of the same name.
    void simulated_rates_have_every_key_in_turkish_format();
    void rates_repeat_with_the_same_seed();
    void rates_move_by_small_steps();
    void rates_file_is_served_verbatim_data();
    void rates_file_is_served_verbatim();
    void delay_option_defers_without_blocking();
    void delay_survives_a_client_that_gave_up();
};

void TstVendorRates::simulated_rates_have_every_key_in_turkish_format() {
    auto v = serve({QStringLiteral("--seed"), QStringLiteral("11")});
    // Rough market bands in TL (the ounce in dollars); a price far outside means wrong units.
    const QHash<QString, QPair<double, double>> bands{
        {QStringLiteral("has_altin"), {2500, 3500}},
        {QStringLiteral("dolar"), {30, 40}},
        {QStringLiteral("euro"), {32, 44}},
        {QStringLiteral("yeni_ceyrek"), {4000, 6000}},
        {QStringLiteral("yeni_yarim"), {8000, 12000}},
        {QStringLiteral("yeni_tam"), {16000, 24000}},
        {QStringLiteral("eski_ceyrek"), {4000, 6000}},
        {QStringLiteral("eski_yarim"), {8000, 12000}},
        {QStringLiteral("eski_tam"), {16000, 24000}},
        {QStringLiteral("yeni_gremse"), {40000, 60000}},
        {QStringLiteral("eski_gremse"), {40000, 60000}},
        {QStringLiteral("22_ayar"), {2300, 3300}},
        {QStringLiteral("14_ayar"), {1400, 2200}},
        {QStringLiteral("ons"), {2200, 3200}}};
    // "35,10" and "2.950,45" match; "2950,45" fails for its missing dot, and "35,1" for its single
    // decimal.
    static const QRegularExpression turkish(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    for (int round = 0; round < 20; ++round) {
        const HttpResult r = rates(*v);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
        const QJsonObject data = r.json.value(QStringLiteral("data")).toObject();
        QStringList keys = data.keys();
        // FEED_KEYS is constant and not in alphabetical order, so a copy is sorted; a missing key
        // and an extra key both fail the comparison.
        QStringList expected = FEED_KEYS;
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        for (const QString& key : FEED_KEYS) {
            const QJsonObject entry = data.value(key).toObject();
            const QString buy = entry.value(QStringLiteral("alis")).toString();
            const QString sell = entry.value(QStringLiteral("satis")).toString();
            QVERIFY2(turkish.match(buy).hasMatch(), qPrintable(key + QLatin1Char(' ') + buy));
            QVERIFY2(turkish.match(sell).hasMatch(), qPrintable(key + QLatin1Char(' ') + sell));
            const double b = turkish_to_double(buy);
            const double s = turkish_to_double(sell);
            QVERIFY2(b < s, qPrintable(key + QLatin1Char(' ') + buy + QLatin1Char(' ') + sell));
            // With buy below sell already proved, the lower bound on buy and the upper bound on
            // sell hold both prices inside the band. A key without a band would get 0 and 0 and
            // fail.
            QVERIFY2(b > bands[key].first && s < bands[key].second,
                     qPrintable(key + QLatin1Char(' ') + sell));
        }
    }
}

void TstVendorRates::rates_repeat_with_the_same_seed() {
    auto a = serve({QStringLiteral("--seed"), QStringLiteral("42")});
    auto b = serve({QStringLiteral("--seed"), QStringLiteral("42")});
    auto c = serve({QStringLiteral("--seed"), QStringLiteral("43")});
    for (int i = 0; i < 3; ++i) {
        const QJsonObject from_a = rates(*a).json;
        QCOMPARE(rates(*b).json, from_a);
        // Also guards the comparison above: if all three servers returned nothing usable, the
        // empty objects would be equal and this line would fail.
        QVERIFY(rates(*c).json != from_a);
    }
}

void TstVendorRates::rates_move_by_small_steps() {
    auto v = serve();
    double previous = 0;
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        const QJsonObject data = rates(*v).json.value(QStringLiteral("data")).toObject();
        const double has = turkish_to_double(data.value(QStringLiteral("has_altin"))
                                                 .toObject()
                                                 .value(QStringLiteral("satis"))
                                                 .toString());
        // The first answer has no predecessor. From then on a step must stay under 0.5 percent, so
        // from 3000 a change of 15 already fails.
        if (previous > 0) {
            QVERIFY2(qAbs(has - previous) / previous < 0.005, qPrintable(QString::number(has)));
            // One change among the nine comparisons is enough; two equal answers in a row are
            // allowed.
            moved = moved || has != previous;
        }
        previous = has;
    }
    QVERIFY(moved);
}

void TstVendorRates::rates_file_is_served_verbatim_data() {
    QTest::addColumn<QByteArray>("content");
    // Uneven spacing, a number beside text prices and a final newline would not survive parsing
    // and writing the JSON again, so only an untouched copy passes.
    QTest::newRow("flat shape") << QByteArray(
        "{ \"has_altin\": {\"alis\": \"2.950,45\", \"satis\": 2960.5},\n  \"extra\": [1, 2] }\n");
    QTest::newRow("not JSON") << QByteArray("<html>bakımda</html>");
    QTest::newRow("empty") << QByteArray();
}

void TstVendorRates::rates_file_is_served_verbatim() {
    QFETCH(QByteArray, content);
    // Declared before the server, so it is destroyed after it and the file exists for as long as
    // the process runs.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rates.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the buffered bytes, so the content is on disk before the server starts.
    f.close();
    auto v = serve({QStringLiteral("--rates-file"), path});
    for (int i = 0; i < 2; ++i) {
        const HttpResult r = rates(*v);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, content);
    }
}

void TstVendorRates::delay_option_defers_without_blocking() {
    constexpr int DELAY_MS = 700;
    auto v = serve({QStringLiteral("--delay-ms"), QString::number(DELAY_MS)});
    QElapsedTimer clock;
    clock.start();
    QList<QNetworkReply*> replies;
    // All three requests are sent before the loop runs, so their delays can overlap.
    for (int i = 0; i < 3; ++i)
        replies << nam_.get(
            QNetworkRequest(QUrl(v->base_url() + QStringLiteral("/api_rates.php"))));
    int done = 0;
    QList<qint64> finished_at;
    QEventLoop loop;
    for (QNetworkReply* reply : replies) {
        connect(reply, &QNetworkReply::finished, &loop, [&] {
            finished_at << clock.elapsed();
            if (++done == 3) loop.quit();
        });
    }
    loop.exec();
    for (QNetworkReply* reply : replies) {
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
    // Allows 20 ms of timer inaccuracy: 680 ms passes, 679 fails. Times are appended as replies
    // finish, so the last entry is also the latest.
    for (qint64 t : finished_at)
        QVERIFY2(t >= DELAY_MS - 20, qPrintable(QString::number(t)));
    // Answered one after another, the last would come after three delays.
    QVERIFY2(finished_at.last() < 3 * DELAY_MS, qPrintable(QString::number(finished_at.last())));
}

void TstVendorRates::delay_survives_a_client_that_gave_up() {
    auto v = serve({QStringLiteral("--delay-ms"), QStringLiteral("400")});
    QNetworkRequest request(QUrl(v->base_url() + QStringLiteral("/api_rates.php")));
    // Gives up after 100 ms, well inside the server's 400 ms delay, so the client has left before
    // the answer is due.
    request.setTransferTimeout(100);
    QNetworkReply* impatient = nam_.get(request);
    QSignalSpy gone(impatient, &QNetworkReply::finished);
    QVERIFY(gone.wait(testsupport::WAIT_MS));
    QVERIFY(impatient->error() != QNetworkReply::NoError);
    impatient->deleteLater();
    // Past the delay the server finds nobody to answer, and carries on.
    QTRY_VERIFY2_WITH_TIMEOUT(v->output().contains(QStringLiteral("client gone")),
                              qPrintable(v->output()), testsupport::WAIT_MS);
    QVERIFY(v->is_running());
    // A new client still gets its answer, after a 400 ms delay of its own that fits easily in the
    // 10 seconds rates() allows.
    QCOMPARE(rates(*v).status, 200);
}

QTEST_GUILESS_MAIN(TstVendorRates)
#include "tst_vendor_rates.moc"
