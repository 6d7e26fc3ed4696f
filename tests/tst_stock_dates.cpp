// Stored date-times read back in a zone with daylight saving time: the same moments and
// wall-clock times as Qt's local time gives, on either side of a change and inside it.
#include "database/sql_values.h"

#include <QtTest>
#include <ctime>

class TstStockDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void same_as_local_time_data();
    void same_as_local_time();
};

void TstStockDates::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
        QSKIP("tzdata not installed");
    // Before the first read, which fixes the zone for the process.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TstStockDates::same_as_local_time_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("winter") << "2026-01-15 10:20:30.123000";
    QTest::newRow("summer") << "2026-07-01 23:59:59.000000";
    QTest::newRow("day of the spring change, before") << "2026-03-29 01:30:00.000000";
    QTest::newRow("day of the spring change, after") << "2026-03-29 03:30:00.000000";
    QTest::newRow("day of the autumn change, first 02:30") << "2026-10-25 02:30:00.000000";
    QTest::newRow("day before a change") << "2026-03-28 23:00:00.000000";
    QTest::newRow("day after a change") << "2026-10-26 00:30:00.000000";
    QTest::newRow("MySQL whole seconds") << "2025-12-31 12:00:00";
}

void TstStockDates::same_as_local_time() {
    QFETCH(QString, stored);
    const QDateTime read = sql_values::to_datetime(stored);
    QVERIFY(read.isValid());
    const QDateTime local = QDateTime::fromString(
        stored.left(23), stored.size() > 19 ? "yyyy-MM-dd HH:mm:ss.zzz" : "yyyy-MM-dd HH:mm:ss");
    QCOMPARE(local.timeSpec(), Qt::LocalTime);
    QCOMPARE(read.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
    QCOMPARE(read, local);
    QCOMPARE(read.toString("yyyy-MM-dd HH:mm:ss"), local.toString("yyyy-MM-dd HH:mm:ss"));
    // Written back, the text is what was stored.
    QCOMPARE(sql_values::from_datetime(read, false).toString().left(19), stored.left(19));
    // Read twice (the second time from the per-day cache): the same.
    QCOMPARE(sql_values::to_datetime(stored), read);
}

QTEST_MAIN(TstStockDates)
#include "tst_stock_dates.moc"
