// The raw sender against real ends: a loopback printer (answering, silent, closing), a device
// file and a FIFO nobody reads, and a stand-in `lp` for CUPS; the connection texts and the
// settings kept in QSettings.
#include "closed_port.h"
#include "services/devices/printer_connection.h"
#include "services/devices/raw_printer.h"
#include "services/devices/receipt_printer_settings.h"
#include "services/devices/tag_printer_settings.h"
#include "tst_print_support.h"

#include <QSignalSpy>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using printtest::PrinterStandIn;

namespace {

// Time limit for the senders that are meant to run into it. It has to stay well below
// testsupport::WAIT_MS, or the spy would give up before the sender reports.
constexpr int SHORT_LIMIT_MS = 300;
// Goes out after the job when a test wants the printer to answer. An empty array in its place
// means that no answer is asked for.
const QByteArray STATUS("\x10\x04\x01", 3);

// done says whether finished() came at all. The other two fields mean something only when it is
// true, so the tests check it first.
struct Outcome {
    bool done = false;
    bool ok = false;
    QString message;
};

// Sends and waits for the one outcome; the spy also proves it came once.
Outcome send_and_wait(RawPrinter& printer, const QString& connection, const QByteArray& bytes,
                      const QByteArray& status = {}) {
    // Connected before send() so that no outcome can be missed.
    QSignalSpy spy(&printer, &RawPrinter::finished);
    printer.send(connection, bytes, status);
    Outcome o;
    // wait() reports only a signal that arrives while it is waiting, so the list is looked at as
    // well before the send counts as unfinished. In that case the returned done stays false.
    if (!spy.wait(testsupport::WAIT_MS) && spy.isEmpty()) return o;
    o.done = true;
    o.ok = spy.first().at(0).toBool();
    o.message = spy.first().at(1).toString();
    return o;
}

// The bytes run from 0 to 250 and start again, so zeros, line ends and control bytes are all in
// the job. Because 251 is no power of two, a lost or repeated block of, say, 256 bytes shifts the
// pattern by 5 and shows up in the comparison.
QByteArray payload(int size) {
    QByteArray b;
    b.reserve(size);
    for (int i = 0; i < size; ++i)
        b.append(static_cast<char>(i % 251));
    return b;
}

// The marker keeps a file that cannot be opened apart from one that is empty, so a failed
// comparison shows which of the two happened.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Creates a small executable shell script that plays the part of `lp`. The file is closed before
// it is made executable, since Linux refuses to run a program that is still open for writing.
bool write_script(const QString& path, const QByteArray& body) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + body) < 0) return false;
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// PATH with a folder of the test's own in front, for one case.
struct PathFront {
    // Initialised before the constructor body runs, so it holds the PATH from before the change.
    QByteArray saved = qgetenv("PATH");
    explicit PathFront(const QString& dir, bool only = false) {
        // With only set, the folder replaces PATH completely, so an `lp` installed on the machine
        // cannot be found.
        qputenv("PATH", only ? dir.toLocal8Bit() : dir.toLocal8Bit() + ':' + saved);
    }
    // Being a destructor, it also restores PATH when a failed QVERIFY leaves the test early, so
    // the next case does not inherit the changed value.
    ~PathFront() { qputenv("PATH", saved); }
};

} // namespace

// Each test creates its own sender, and those that need a printer, folder or script create that
// too. What they share is the process environment, which PathFront changes only for the length of
// one case.
class TstRawPrinter : public QObject {
    Q_OBJECT
private slots:
    void connection_texts_data();
    void connection_texts();
    void tcp_delivers_every_byte_data();
    void tcp_delivers_every_byte();
    void printer_that_does_not_answer_data();
    void printer_that_does_not_answer();
    void outcome_never_comes_from_inside_send();
    void device_file_data();
    void device_file();
    void device_that_stops_reading_is_reported();
    void cups_queue_gets_raw_bytes();
    void cups_refusal_is_reported_data();
    void cups_refusal_is_reported();
    void settings_round_trip();
    void settings_defaults_and_bad_values();
};

void TstRawPrinter::connection_texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target"); // host:port, path or queue
    const int tcp = int(PrinterConnection::Kind::Tcp);
    const int file = int(PrinterConnection::Kind::File);
    const int cups = int(PrinterConnection::Kind::Cups);
    QTest::newRow("tcp with port")
        << "tcp://192.168.1.50:9100" << true << tcp << "192.168.1.50:9100";
    // Without a port 9100 is filled in, which is why the expected target has one that the text
    // lacks.
    QTest::newRow("tcp default port") << "tcp://yazici.local" << true << tcp << "yazici.local:9100";
    // Blanks around the text and a closing slash are dropped, so a pasted address works as it is.
    QTest::newRow("tcp other port") << " tcp://10.0.0.7:6101/ " << true << tcp << "10.0.0.7:6101";
    // The brackets separate the IPv6 address from the port and do not belong to the host: the host
    // is ::1 and the port 9101.
    QTest::newRow("tcp ipv6") << "tcp://[::1]:9101" << true << tcp << "::1:9101";
    // Ports end at 65535, so 99999 has to be refused and not cut down to some other number.
    QTest::newRow("tcp bad port") << "tcp://10.0.0.7:99999" << false << tcp << "";
    QTest::newRow("tcp port text") << "tcp://10.0.0.7:abc" << false << tcp << "";
    QTest::newRow("tcp no host") << "tcp://:9100" << false << tcp << "";
    QTest::newRow("device file") << "file:/dev/usb/lp0" << true << file << "/dev/usb/lp0";
    QTest::newRow("file url form") << "file:///dev/usb/lp1" << true << file << "/dev/usb/lp1";
    QTest::newRow("file without path") << "file:" << false << file << "";
    QTest::newRow("cups queue") << "cups:Kasa_Fis" << true << cups << "Kasa_Fis";
    // A queue name that begins with a dash is refused, so it cannot be taken for an option on the
    // `lp` command line.
    QTest::newRow("cups option-like queue") << "cups:-o" << false << cups << "";
    QTest::newRow("cups empty") << "cups:" << false << cups << "";
    QTest::newRow("unknown scheme") << "usb://0x04b8" << false << tcp << "";
    QTest::newRow("bare host") << "192.168.1.50" << false << tcp << "";
}

// Parses the text, compares the parts that belong to its kind, then writes the connection out and
// parses that again. A refused text must come with an explanation for the user.
void TstRawPrinter::connection_texts() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(QString, target);
    QString error;
    const std::optional<PrinterConnection> c = PrinterConnection::parse(text, &error);
    QCOMPARE(c.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(c->kind), kind);
    switch (c->kind) {
    case PrinterConnection::Kind::Tcp:
        QCOMPARE(QStringLiteral("%1:%2").arg(c->host).arg(c->port), target);
        break;
    case PrinterConnection::Kind::File:
        QCOMPARE(c->path, target);
        break;
    case PrinterConnection::Kind::Cups:
        QCOMPARE(c->queue, target);
        break;
    }
    // Written back, the text reads as the same connection.
    const std::optional<PrinterConnection> again = PrinterConnection::parse(c->text());
    QVERIFY(again);
    // The second reading must give the same text as the first, so loading and saving a connection
    // over and over does not change it.
    QCOMPARE(again->text(), c->text());
}

// The 600000 byte rows are far larger than a receipt, so a sender that counts on one write taking
// the whole job would be found out.
void TstRawPrinter::tcp_delivers_every_byte_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("with_status");
    QTest::newRow("receipt, answered") << 3000 << true;
    QTest::newRow("large job, answered") << 600000 << true;
    QTest::newRow("receipt, no status asked") << 3000 << false;
    QTest::newRow("large job, no status asked") << 600000 << false;
}

void TstRawPrinter::tcp_delivers_every_byte() {
    QFETCH(int, size);
    QFETCH(bool, with_status);
    PrinterStandIn printer;
    QVERIFY(printer.listening());
    RawPrinter sender;
    const QByteArray bytes = payload(size);
    // With a status request, success depends on the printer's answer; with an empty one the sender
    // has to finish without any.
    const Outcome o =
        send_and_wait(sender, printer.connection(), bytes, with_status ? STATUS : QByteArray());
    QVERIFY(o.done);
    QVERIFY2(o.ok, qPrintable(o.message));
    QVERIFY(o.message.contains(printer.connection()));
    const QByteArray expected = with_status ? bytes + STATUS : bytes;
    QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().value(0).size(), expected.size(),
                              testsupport::WAIT_MS);
    QCOMPARE(printer.jobs().value(0), expected);
    // The job must not be split over several connections or sent a second time.
    QCOMPARE(printer.connections(), 1);
}

// Each kind of failure has its own wording, so the user can tell a printer that hangs from one
// that is not reachable or a mistyped address.
void TstRawPrinter::printer_that_does_not_answer_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepts, never reads") << "silent"
                                          << "Yazıcı yanıt vermedi";
    QTest::newRow("closes without answering") << "closing"
                                              << "yanıt vermeden kapattı";
    QTest::newRow("closed port") << "closed"
                                 << "Yazıcıya bağlanılamadı";
    QTest::newRow("bad connection text") << "bad"
                                         << "olmalı";
}

void TstRawPrinter::printer_that_does_not_answer() {
    QFETCH(QString, end);
    QFETCH(QString, message);
    std::optional<PrinterStandIn> printer;
    QString connection;
    if (end == "silent" || end == "closing") {
        printer.emplace(end == "silent" ? PrinterStandIn::Behaviour::NeverRead
                                        : PrinterStandIn::Behaviour::CloseAtOnce);
        QVERIFY(printer->listening());
        connection = printer->connection();
    } else if (end == "closed") {
        connection = QStringLiteral("tcp://127.0.0.1:%1").arg(testsupport::closed_port());
    } else {
        // Has none of the known schemes, so it fails while the text is parsed and before anything
        // is sent.
        connection = QStringLiteral("lpt1");
    }
    RawPrinter sender(SHORT_LIMIT_MS);
    const Outcome o = send_and_wait(sender, connection, payload(2000), STATUS);
    QVERIFY(o.done);
    QVERIFY(!o.ok);
    QVERIFY2(o.message.contains(message), qPrintable(o.message));
    // A failure must leave the sender idle too, not stuck in its running state.
    QVERIFY(!sender.running());
}

void TstRawPrinter::outcome_never_comes_from_inside_send() {
    // A receiver connected after send() still hears a failure found at once.
    RawPrinter sender;
    QSignalSpy spy(&sender, &RawPrinter::finished);
    sender.send(QStringLiteral("lpt1"), "x");
    // The spy records a signal the moment it is emitted, so a count of zero here proves that
    // send() returned first. The outcome then needs the event loop to run.
    QCOMPARE(spy.size(), 0);
    QVERIFY(spy.wait(testsupport::WAIT_MS));
    QCOMPARE(spy.size(), 1);
}

void TstRawPrinter::device_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::newRow("existing device file") << "file" << true;
    QTest::newRow("missing device") << "missing" << false;
    QTest::newRow("FIFO with no reader") << "fifo" << false;
}

// Writes to a path in a temporary folder that is a plain file, a FIFO or nothing at all. An
// ordinary file is enough to stand for a working device, because its content can be read back.
void TstRawPrinter::device_file() {
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lp0"));
    if (kind == "file") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == "fifo") {
        // Opening a FIFO for writing normally blocks until somebody reads from it. The sender has
        // to report a failure instead of hanging in that open.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    RawPrinter sender(SHORT_LIMIT_MS);
    const QByteArray bytes = payload(5000);
    const Outcome o = send_and_wait(sender, QStringLiteral("file:") + path, bytes);
    QVERIFY(o.done);
    QCOMPARE(o.ok, ok);
    if (ok) {
        // The file starts empty, so an exact match shows that nothing was added before, after or
        // within the job.
        QCOMPARE(read_file(path), bytes);
    } else {
        QVERIFY2(o.message.contains(QStringLiteral("açılamadı")), qPrintable(o.message));
        // A mistyped device is never created as a file.
        if (kind == "missing") QVERIFY(!QFile::exists(path));
    }
}

void TstRawPrinter::device_that_stops_reading_is_reported() {
    // A reader that opens the FIFO and never reads: the pipe fills, the sender waits in the
    // event loop (not in write()) and reports the limit.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lp0"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // O_NONBLOCK lets this open return although nobody is writing yet. The open read end is what
    // allows the sender's own open to succeed, unlike in the FIFO row of device_file().
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    RawPrinter sender(SHORT_LIMIT_MS);
    QSignalSpy spy(&sender, &RawPrinter::finished);
    // Four MiB is far more than a pipe holds by default, so the job cannot fit and the sender is
    // bound to be left with bytes it cannot write.
    sender.send(QStringLiteral("file:") + path, payload(4 * 1024 * 1024));
    // The UI thread is free: a timer of its own fires while the device holds the job.
    bool ticked = false;
    QTimer::singleShot(0, this, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, testsupport::WAIT_MS);
    // The outcome may already have arrived while the loop above ran events. wait() would then time
    // out, so the list is checked too.
    QVERIFY(spy.wait(testsupport::WAIT_MS) || !spy.isEmpty());
    QCOMPARE(spy.first().at(0).toBool(), false);
    QVERIFY2(spy.first().at(1).toString().contains(QStringLiteral("Yazıcı yanıt vermedi")),
             qPrintable(spy.first().at(1).toString()));
    ::close(reader);
}

void TstRawPrinter::cups_queue_gets_raw_bytes() {
    QTemporaryDir dir;
    const QString args = dir.filePath(QStringLiteral("args"));
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(write_script(dir.filePath(QStringLiteral("lp")),
                         QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                        "cat > '%2'\n")
                             .arg(args, data)
                             .toUtf8()));
    // The folder goes in front of the old PATH, so this `lp` is found first while the script still
    // finds cat.
    PathFront path(dir.path());
    // Twenty times the short limit, 6 seconds, because this case must succeed and has to start a
    // process first.
    RawPrinter sender(SHORT_LIMIT_MS * 20);
    // More than the 65536 bytes a Linux pipe usually holds, so the data has to be fed to `lp` in
    // more than one go.
    const QByteArray bytes = payload(70000);
    // A queue name with shell signs reaches lp as one argument, run by no shell.
    const QString queue = QStringLiteral("Kasa$(touch_x);`id`");
    const Outcome o = send_and_wait(sender, QStringLiteral("cups:") + queue, bytes);
    QVERIFY(o.done);
    QVERIFY2(o.ok, qPrintable(o.message));
    // The script prints one argument per line, so this also fixes their order and number. "-o raw"
    // tells CUPS to pass the bytes on without converting them.
    QCOMPARE(QString::fromUtf8(read_file(args)), QStringLiteral("-d\n%1\n-o\nraw\n").arg(queue));
    QCOMPARE(read_file(data), bytes);
}

void TstRawPrinter::cups_refusal_is_reported_data() {
    QTest::addColumn<QByteArray>("script"); // empty: no lp at all
    QTest::addColumn<QString>("message");
    // `lp` ends with an error code here, and its own words from standard error have to reach the
    // user.
    QTest::newRow("queue unknown") << QByteArray("cat >/dev/null\necho 'lp: The printer or class "
                                                 "does not exist.' >&2\nexit 1\n")
                                   << "does not exist";
    // exec puts sleep in the place of the shell, so stopping the started process stops the sleep
    // itself. The full path is needed because PATH holds only the test's folder.
    QTest::newRow("lp hangs") << QByteArray("exec /bin/sleep 600\n") << "Yazıcı yanıt vermedi";
    QTest::newRow("no lp installed") << QByteArray() << "çalıştırılamadı";
}

void TstRawPrinter::cups_refusal_is_reported() {
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (!script.isEmpty()) QVERIFY(write_script(dir.filePath(QStringLiteral("lp")), script));
    // Without the machine's own folders the row that writes no script really has no `lp`, even
    // where CUPS is installed.
    PathFront path(dir.path(), /*only=*/true);
    RawPrinter sender(SHORT_LIMIT_MS);
    const Outcome o = send_and_wait(sender, QStringLiteral("cups:Kasa"), "abc");
    QVERIFY(o.done);
    QVERIFY(!o.ok);
    QVERIFY2(o.message.contains(message), qPrintable(o.message));
}

// Saves settings that differ from the defaults, checks the stored keys by name, then loads them
// back. Passing an explicit QSettings keeps the test in its own file, away from the user's
// settings.
void TstRawPrinter::settings_round_trip() {
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("devices.ini")), QSettings::IniFormat);
    ReceiptPrinterSettings r;
    r.connection = QStringLiteral("tcp://10.0.0.9:9100");
    r.code_page = 61;
    r.width_mm = 58;
    r.open_drawer = true;
    r.save(s);
    TagPrinterSettings t;
    t.connection = QStringLiteral("cups:Etiket");
    t.language = tag_language::Language::Tspl;
    t.width_mm = 30.5;
    t.height_mm = 12;
    t.dpi = 300;
    t.save(s);

    // The keys as the settings file names them.
    QCOMPARE(s.value("devices/receipt/connection").toString(), r.connection);
    QCOMPARE(s.value("devices/receipt/code_page").toInt(), 61);
    QCOMPARE(s.value("devices/receipt/width_mm").toInt(), 58);
    QCOMPARE(s.value("devices/receipt/open_drawer").toBool(), true);
    // The language is stored as a word, not as the number of the enum value, so reordering the
    // enum does not change the meaning of stored settings.
    QCOMPARE(s.value("devices/tag/language").toString(), QStringLiteral("tspl"));
    QCOMPARE(s.value("devices/tag/dpi").toInt(), 300);

    const ReceiptPrinterSettings r2 = ReceiptPrinterSettings::load(s);
    QCOMPARE(r2.connection, r.connection);
    QCOMPARE(r2.code_page, 61);
    QCOMPARE(r2.width_mm, 58);
    QVERIFY(r2.open_drawer);
    QVERIFY(r2.configured());
    const TagPrinterSettings t2 = TagPrinterSettings::load(s);
    QCOMPARE(t2.connection, t.connection);
    QCOMPARE(t2.language, tag_language::Language::Tspl);
    QCOMPARE(t2.width_mm, 30.5);
    QCOMPARE(t2.height_mm, 12.0);
    QCOMPARE(t2.dpi, 300);
}

// First loads from an empty file, then from one with values that make no sense. Both must give
// usable settings, since a file edited by hand can hold anything.
void TstRawPrinter::settings_defaults_and_bad_values() {
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("devices.ini")), QSettings::IniFormat);
    // Nothing set: no devices, today's behaviour.
    ReceiptPrinterSettings r = ReceiptPrinterSettings::load(s);
    QVERIFY(!r.configured());
    QCOMPARE(r.code_page, 13);
    QCOMPARE(r.width_mm, 80);
    QVERIFY(!r.open_drawer);
    TagPrinterSettings t = TagPrinterSettings::load(s);
    QVERIFY(!t.configured());
    QCOMPARE(t.language, tag_language::Language::Zpl);
    QCOMPARE(t.width_mm, 22.0);
    QCOMPARE(t.height_mm, 10.0);
    QCOMPARE(t.dpi, 203);

    // Blanks alone count as no connection, so such a workstation is treated as one without a
    // printer.
    s.setValue("devices/receipt/connection", "   ");
    s.setValue("devices/receipt/code_page", "PC857");
    // 70 is a number but not an accepted roll width, so it falls back to 80 and is not rounded to
    // a neighbouring size.
    s.setValue("devices/receipt/width_mm", 70);
    s.setValue("devices/tag/language", "epl");
    // Each bad value is replaced on its own: a negative width gives 22 and a resolution of 5 gives
    // 203.
    s.setValue("devices/tag/width_mm", -3);
    s.setValue("devices/tag/dpi", 5);
    r = ReceiptPrinterSettings::load(s);
    QVERIFY(!r.configured());
    QCOMPARE(r.code_page, 13);
    QCOMPARE(r.width_mm, 80);
    t = TagPrinterSettings::load(s);
    QCOMPARE(t.language, tag_language::Language::Zpl);
    QCOMPARE(t.width_mm, 22.0);
    QCOMPARE(t.dpi, 203);
}

// Neither the sender nor the settings need widgets, so a core application without a display
// provides the event loop.
QTEST_GUILESS_MAIN(TstRawPrinter)
#include "tst_raw_printer.moc"
