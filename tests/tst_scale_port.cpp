// The scale's serial port on a socat pseudo-terminal pair: each protocol's lines as a scale
// sends them, what may be taken from them, a port that vanishes and comes back, and the
// settings kept for the workstation.
#include "services/devices/scale_port.h"
#include "services/devices/scale_settings.h"
#include "test_support.h"
#include "tst_scale_pty.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace scaletest;
// These tests drive a real ScalePort through the scale end of a pseudo-terminal pair while the
// test writes protocol lines into the other end, and they judge it by its signals and by what
// take() returns. Signal spies are attached before configure(), because opening or failing to open
// is reported inside that call. Bytes arrive through the event loop, so readings, losses and
// reopenings are waited for with the QTRY macros. The settings tests need no port: they write an
// INI file in a temporary directory and load it back.
Q_DECLARE_METATYPE(ScaleProtocol)

namespace {

// The protocol's settings, but 8N1: a Linux pseudo-terminal refuses 7 data bits and parity.
ScaleSettings settings_for(const QString& port, ScaleProtocol protocol) {
    // Only port, data bits and parity are replaced, so baud and flow stay the protocol's own.
    ScaleSettings s = ScaleSettings::defaults_for(protocol);
    s.port = port;
    s.data_bits = 8;
    s.parity = QStringLiteral("none");
    return s;
}

// Zero can serve as the marker because a weight of zero is itself refused with NOTHING_ON_SCALE,
// so no row could expect 0.0 as a taken value.
constexpr double NONE = 0.0; // nothing to be taken

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no members; each builds its own port and pair.
class TstScalePort : public QObject {
    Q_OBJECT
private slots:
    void reads_lines_data();
    void reads_lines();
    void old_reading_does_not_count();
    void lost_port_reported_once_and_reopened();
    void missing_port_reported_once();
    void refused_serial_settings_reported();
    void no_port_opens_nothing();
    void suspend_lets_go_of_the_port();
    void settings_round_trip_data();
    void settings_round_trip();
    void settings_defaults_data();
    void settings_defaults();
};

void TstScalePort::reads_lines_data() {
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::addColumn<QList<QByteArray>>("writes"); // written one after the other
    // Counts lines, not writes: a line that means overload or garbage counts too, while an
    // overlong or unfinished one does not.
    QTest::addColumn<int>("readings");             // lines the port must have read
    QTest::addColumn<double>("grams");             // NONE: nothing taken
    QTest::addColumn<QString>("message");

    using W = QList<QByteArray>;
    const auto sics = ScaleProtocol::Sics;
    const auto ad = ScaleProtocol::And;
    const auto plain = ScaleProtocol::Plain;
    // Both lines are read, but the latest alone decides: 12.346 is still moving, then 12.345 is
    // stable and is taken.
    QTest::newRow("sics settles") << sics << W{"S D     12.346 g\r\n", "S S     12.345 g\r\n"} << 2
                                  << 12.345 << "";
    QTest::newRow("sics starts moving again")
        << sics << W{"S S     12.345 g\r\n", "S D     12.350 g\r\n"} << 2 << NONE
        << scale_reading::NOT_STABLE;
    // One write holds two lines, so two readings come out of it, and the overload displaces the
    // stable 1.000 g before it.
    QTest::newRow("sics overload")
        << sics << W{"S S 1.000 g\r\nS +\r\n"} << 2 << NONE << scale_reading::OVERLOAD;
    // A lone CR ends the line, and carats become grams at 0.2 g each: 10.000 ct gives 2.0 g.
    QTest::newRow("sics carats, CR") << sics << W{"S S     10.000 ct\r"} << 1 << 2.0 << "";
    // The pieces join to "S S     7.250 g". The CR completes the line, and the LF arriving on its
    // own must not count as a second reading.
    QTest::newRow("sics line in pieces")
        << sics << W{"S S   ", "  7.25", "0 g", "\r", "\n"} << 1 << 7.25 << "";
    // An ounce line is not converted. It replaces the good gram reading, so the earlier 12.345 g
    // can't be taken by mistake after the scale's unit was switched.
    QTest::newRow("sics to ounces")
        << sics << W{"S S 12.345 g\r\n", "S S 0.435 oz\r\n"} << 2 << NONE
        << "Tartı birimi \"oz\" kabul edilmiyor; tartıyı gram (g) "
           "veya karat (ct) birimine alın";
    QTest::newRow("and stable, LF")
        << ad << W{"US,+00003.501  g\n", "ST,+00003.500  g\n"} << 2 << 3.5 << "";
    // The GS field between the header and the value is passed over; the weight is still 12.345 g.
    QTest::newRow("and gross") << ad << W{"ST,GS,+00012.345 g\r\n"} << 1 << 12.345 << "";
    QTest::newRow("and overload") << ad << W{"ST,+00001.000  g\r\n", "OL,+9999999  g\r\n"} << 2
                                  << NONE << scale_reading::OVERLOAD;
    // An unreadable line also becomes the latest reading, so the stable 1.000 g before it no
    // longer counts.
    QTest::newRow("and garbage after stable") << ad << W{"ST,+00001.000  g\r\n", "#~%$\r\n"} << 2
                                              << NONE << "Tartıdan anlaşılmayan satır: \"#~%$\"";
    QTest::newRow("plain comma") << plain << W{"12,345g\r\n"} << 1 << 12.345 << "";
    QTest::newRow("plain bare") << plain << W{"  12.345\n"} << 1 << 12.345 << "";
    // The line is valid and is counted as read, yet a stable zero fills nothing.
    QTest::newRow("plain zero") << plain << W{"0.000 g\n"} << 1 << NONE
                                << scale_reading::NOTHING_ON_SCALE;
    // The 200 digits exceed the line limit and are thrown away without a signal, so just the 5.5 g
    // line is counted.
    QTest::newRow("too long line dropped")
        << plain << W{QByteArray(200, '9') + "\n", "5.5 g\n"} << 1 << 5.5 << "";
    // Without a line end, "6.6 g" stays buffered: it might go on with more digits, so 5.5 g
    // remains the latest reading.
    QTest::newRow("unfinished line is no reading")
        << plain << W{"5.5 g\n", "6.6 g"} << 1 << 5.5 << "";
}

void TstScalePort::reads_lines() {
    QFETCH(ScaleProtocol, protocol);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(int, readings);
    QFETCH(double, grams);
    QFETCH(QString, message);

    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    QSignalSpy read(&scale, &ScalePort::reading_received);
    QSignalSpy lost(&scale, &ScalePort::port_lost);
    // configure() opens the port before it returns, which is why is_open() can be checked without
    // waiting.
    scale.configure(settings_for(pty.scale_end, protocol));
    QVERIFY2(scale.is_open(), qPrintable(scale.problem()));
    QCOMPARE(scale.take().message, scale_reading::NO_READING);

    for (const QByteArray& w : writes) {
        QVERIFY(pty.write(w));
        // Each piece arrives on its own, so partial lines are really buffered.
        QTest::qWait(0);
    }
    // Runs the event loop until the count is reached or the time is up; a plain QCOMPARE would
    // look before the bytes had been delivered.
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), readings, testsupport::WAIT_MS);
    const scale_reading::Take t = scale.take();
    QCOMPARE(t.ok(), grams != NONE);
    if (t.ok())
        QCOMPARE(*t.grams, grams);
    else
        QCOMPARE(t.message, message);
    // Overload, garbage and dropped lines are matters of content and must not be reported as a
    // lost port.
    QCOMPARE(lost.count(), 0);
    // The reads came on the event loop while this thread waited on nothing.
    QVERIFY(scale.latest_age_ms() >= 0);
}

void TstScalePort::old_reading_does_not_count() {
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Stands in for the clock, so ageing needs no real waiting. It is declared before the port
    // because the port's clock function refers to it and must not outlive it.
    qint64 now = 1000;
    ScalePort scale;
    scale.set_clock([&now] { return now; });
    QSignalSpy read(&scale, &ScalePort::reading_received);
    scale.configure(settings_for(pty.scale_end, ScaleProtocol::Sics));
    QVERIFY(pty.write("S S     12.345 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    // The reading was stamped 1000, so its age is now exactly MAX_AGE_MS. The limit is inclusive:
    // this still counts, and one millisecond more does not.
    now += scale_reading::MAX_AGE_MS;
    QCOMPARE(scale.take().grams, std::optional<double>(12.345));
    now += 1;
    QCOMPARE(scale.take().message, scale_reading::NO_READING);
    // A new line makes it current again.
    QVERIFY(pty.write("S S     12.346 g\r\n"));
    // The second reading is stamped with the advanced clock, so its age starts again from zero.
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 2, testsupport::WAIT_MS);
    QCOMPARE(scale.take().grams, std::optional<double>(12.346));
}

void TstScalePort::lost_port_reported_once_and_reopened() {
    PtyPair pty;
    QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    // A short interval lets several retries happen well within the test's waiting time.
    scale.set_retry_interval_ms(50);
    QSignalSpy read(&scale, &ScalePort::reading_received);
    QSignalSpy lost(&scale, &ScalePort::port_lost);
    QSignalSpy opened(&scale, &ScalePort::port_opened);
    scale.configure(settings_for(pty.scale_end, ScaleProtocol::Sics));
    QVERIFY(scale.is_open());
    QCOMPARE(opened.count(), 1);
    QVERIFY(pty.write("S S     12.345 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    QVERIFY(scale.take().ok());

    // Ends socat and removes both links, so the open port fails and every retry finds no device at
    // that path.
    pty.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, testsupport::WAIT_MS);
    QVERIFY(!scale.is_open());
    QVERIFY2(scale.problem().contains(pty.scale_end), qPrintable(scale.problem()));
    // The last reading went with the device.
    QCOMPARE(scale.take().message, scale_reading::NO_READING);
    // Retried again and again, and still reported once.
    const int attempts = scale.open_attempts();
    // The count was sampled after the loss, so five more attempts are all failed retries; lost
    // must still stand at 1 after them.
    QTRY_VERIFY_WITH_TIMEOUT(scale.open_attempts() >= attempts + 5, testsupport::WAIT_MS);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(opened.count(), 1);

    // The pair keeps the path names it chose when constructed, so the same port comes back. The
    // retries find it without another configure().
    error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, testsupport::WAIT_MS);
    QVERIFY(scale.is_open());
    // Reopening must clear the problem text, or the old failure would still be shown beside a
    // working port.
    QVERIFY(scale.problem().isEmpty());
    QVERIFY(pty.write("S S      3.210 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 2, testsupport::WAIT_MS);
    QCOMPARE(scale.take().grams, std::optional<double>(3.21));

    // A second loss is reported again, once.
    pty.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 2, testsupport::WAIT_MS);
}

void TstScalePort::missing_port_reported_once() {
    // A fresh, empty directory guarantees that the path below does not exist.
    QTemporaryDir dir;
    ScalePort scale;
    scale.set_retry_interval_ms(20);
    QSignalSpy lost(&scale, &ScalePort::port_lost);
    scale.configure(
        settings_for(dir.filePath(QStringLiteral("no-such-scale")), ScaleProtocol::Plain));
    // The first failed attempt is reported within configure() itself; the retries that follow stay
    // silent.
    QCOMPARE(lost.count(), 1);
    QVERIFY(!scale.is_open());
    QTRY_VERIFY_WITH_TIMEOUT(scale.open_attempts() >= 5, testsupport::WAIT_MS);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(scale.take().message, scale_reading::NO_READING);
}

void TstScalePort::refused_serial_settings_reported() {
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    QSignalSpy lost(&scale, &ScalePort::port_lost);
    // The balance's own 7E1, which the pseudo-terminal cannot take.
    ScaleSettings s = ScaleSettings::defaults_for(ScaleProtocol::And);
    // Everything but the port stays at the protocol's defaults, including 7 data bits and even
    // parity.
    s.port = pty.scale_end;
    scale.configure(s);
    QVERIFY(!scale.is_open());
    QCOMPARE(lost.count(), 1);
    // The signal's first argument is the text for the user, and it has to name the port concerned.
    QVERIFY2(lost.first().first().toString().contains(pty.scale_end),
             qPrintable(lost.first().first().toString()));
    // Fixed settings open it.
    scale.configure(settings_for(pty.scale_end, ScaleProtocol::And));
    QVERIFY2(scale.is_open(), qPrintable(scale.problem()));
}

void TstScalePort::no_port_opens_nothing() {
    ScalePort scale;
    QSignalSpy lost(&scale, &ScalePort::port_lost);
    QSignalSpy changed(&scale, &ScalePort::settings_changed);
    scale.configure(ScaleSettings{});
    QVERIFY(!scale.configured());
    QVERIFY(!scale.is_open());
    QCOMPARE(scale.open_attempts(), 0);
    QCOMPARE(lost.count(), 0);
    // Settings without a port are still a change and are announced, though nothing is opened and
    // nothing is reported lost.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!scale.take().ok());
    ScaleSettings blank;
    // A port name of spaces alone counts as no port, so it must not lead to an attempt either.
    blank.port = QStringLiteral("   ");
    scale.configure(blank);
    QVERIFY(!scale.configured());
    QCOMPARE(scale.open_attempts(), 0);
}

void TstScalePort::suspend_lets_go_of_the_port() {
    PtyPair pty;
    const QString error = pty.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ScalePort scale;
    scale.configure(settings_for(pty.scale_end, ScaleProtocol::Sics));
    QVERIFY(scale.is_open());
    scale.suspend();
    QVERIFY(!scale.is_open());
    // Another reader may take the port meanwhile.
    ScalePort other;
    QSignalSpy read(&other, &ScalePort::reading_received);
    other.configure(settings_for(pty.scale_end, ScaleProtocol::Sics));
    // A serial port is locked by its holder, so this second opening succeeds only if suspend()
    // really released the device.
    QVERIFY2(other.is_open(), qPrintable(other.problem()));
    QVERIFY(pty.write("S S 1.5 g\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, testsupport::WAIT_MS);
    // Empty settings make the other port let go first; otherwise resume() would find the device
    // taken.
    other.configure(ScaleSettings{});
    // resume() opens with the settings kept from before suspend(), so configure() isn't called
    // again.
    scale.resume();
    QVERIFY2(scale.is_open(), qPrintable(scale.problem()));
}

void TstScalePort::settings_round_trip_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("data_bits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("flow");
    QTest::newRow("usb sics") << "/dev/ttyUSB0" << ScaleProtocol::Sics << 9600 << 8 << "none"
                              << "software";
    QTest::newRow("pty and") << "/dev/pts/7" << ScaleProtocol::And << 2400 << 7 << "even"
                             << "none";
    // Each line setting here differs from the plain protocol's defaults, so a load that merely
    // returned defaults would fail this row.
    QTest::newRow("plain odd hardware") << "ttyS1" << ScaleProtocol::Plain << 19200 << 7 << "odd"
                                        << "hardware";
    QTest::newRow("no scale") << "" << ScaleProtocol::Sics << 9600 << 8 << "none"
                              << "software";
}

void TstScalePort::settings_round_trip() {
    QFETCH(QString, port);
    QFETCH(ScaleProtocol, protocol);
    QFETCH(int, baud);
    QFETCH(int, data_bits);
    QFETCH(QString, parity);
    QFETCH(QString, flow);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ws.ini"));
    ScaleSettings s;
    s.port = port;
    s.protocol = protocol;
    s.baud = baud;
    s.data_bits = data_bits;
    s.parity = parity;
    s.flow = flow;
    {
        // The inner block ends this object's life before the file is read, and QSettings writes
        // its pending changes out when destroyed.
        QSettings settings(file, QSettings::IniFormat);
        s.save(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(ScaleSettings::load(settings), s);
    // Whether a scale is configured depends on the port alone; the "no scale" row has every other
    // setting filled in.
    QCOMPARE(ScaleSettings::load(settings).configured(), !port.isEmpty());
    // The keys are the ones the workstation's file names.
    settings.beginGroup(QStringLiteral("devices/scale"));
    QCOMPARE(settings.value(QStringLiteral("port")).toString(), port);
    // The protocol is stored as its text key, not as the enum's number, so reordering the enum
    // leaves saved files readable.
    QCOMPARE(settings.value(QStringLiteral("protocol")).toString(),
             scale_reading::protocol_key(protocol));
    QCOMPARE(settings.value(QStringLiteral("baud")).toInt(), baud);
    QCOMPARE(settings.value(QStringLiteral("data_bits")).toInt(), data_bits);
    QCOMPARE(settings.value(QStringLiteral("parity")).toString(), parity);
    QCOMPARE(settings.value(QStringLiteral("flow")).toString(), flow);
}

void TstScalePort::settings_defaults_data() {
    QTest::addColumn<QString>("ini"); // the file's text
    QTest::addColumn<QString>("port");
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("data_bits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("flow");
    QTest::newRow("nothing saved") << ""
                                   << "" << ScaleProtocol::Sics << 9600 << 8 << "none"
                                   << "software";
    // In INI form scale\port under [devices] is the key devices/scale/port. Values absent from the
    // file come from the protocol named in it: "and" brings 2400 baud, 7 bits, even parity and no
    // flow control.
    QTest::newRow("protocol only") << "[devices]\nscale\\port=/dev/ttyUSB1\nscale\\protocol=and\n"
                                   << "/dev/ttyUSB1" << ScaleProtocol::And << 2400 << 7 << "even"
                                   << "none";
    // Each bad value falls back on its own. The unknown protocol becomes Sics, whose defaults then
    // replace the unusable baud, data bits, parity and flow, while the port is kept without its
    // spaces.
    QTest::newRow("unknown values fall back")
        << "[devices]\nscale\\port= ttyS0 \nscale\\protocol=xyz\nscale\\baud=fast\n"
           "scale\\data_bits=9\nscale\\parity=maybe\nscale\\flow=lots\n"
        << "ttyS0" << ScaleProtocol::Sics << 9600 << 8 << "none"
        << "software";
    // Any usable number is accepted as baud: 14400 stays, and the rest comes from the plain
    // defaults.
    QTest::newRow("odd baud kept") << "[devices]\nscale\\protocol=plain\nscale\\baud=14400\n"
                                   << "" << ScaleProtocol::Plain << 14400 << 8 << "none"
                                   << "none";
}

void TstScalePort::settings_defaults() {
    QFETCH(QString, ini);
    QFETCH(QString, port);
    QFETCH(ScaleProtocol, protocol);
    QFETCH(int, baud);
    QFETCH(int, data_bits);
    QFETCH(QString, parity);
    QFETCH(QString, flow);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ws.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    // Closing flushes the text to disk before QSettings reads the file.
    f.close();
    QSettings settings(file, QSettings::IniFormat);
    const ScaleSettings s = ScaleSettings::load(settings);
    QCOMPARE(s.port, port);
    QCOMPARE(s.protocol, protocol);
    QCOMPARE(s.baud, baud);
    QCOMPARE(s.data_bits, data_bits);
    QCOMPARE(s.parity, parity);
    QCOMPARE(s.flow, flow);
}

// Supplies a QCoreApplication without a display; the port, the socat process and the QTRY waits
// need its event loop.
QTEST_GUILESS_MAIN(TstScalePort)
#include "tst_scale_port.moc"
