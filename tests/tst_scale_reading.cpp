// The scale's line readers: what each protocol's lines say (stable, moving, overload, units,
// garbage), how the byte stream is cut into lines, and when a reading may fill a field.
#include "domain/scale_line_buffer.h"
#include "domain/scale_reading.h"

#include <QtTest>

using State = ScaleReading::State;
// The scale's text handling is checked here without any device: bytes are cut into lines by
// ScaleLineBuffer, parse_line() turns a line into a ScaleReading with a state, and take() decides
// from that reading and its age whether a weight may be used. describe() and grams_text() supply
// the wording shown to the user. Most tests are tables whose rows feed the slot of the same name.
// Parsing and taking are separate on purpose: a negative or zero weight parses as stable, and
// take() is what refuses it.
Q_DECLARE_METATYPE(ScaleProtocol)
Q_DECLARE_METATYPE(ScaleReading::State)

class TstScaleReading : public QObject {
    Q_OBJECT
private slots:
    void parse_line_data();
    void parse_line();
    void parse_bytes_keeps_odd_bytes_visible();
    void protocol_keys_data();
    void protocol_keys();
    void line_buffer_data();
    void line_buffer();
    void line_buffer_drops_too_long_lines();
    void take_data();
    void take();
    void grams_text_data();
    void grams_text();
};

void TstScaleReading::parse_line_data() {
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::addColumn<QString>("line");
    QTest::addColumn<State>("state");
    QTest::addColumn<double>("grams"); // checked for stable and moving readings
    QTest::addColumn<QString>("unit");

    const auto sics = ScaleProtocol::Sics;
    QTest::newRow("sics stable") << sics << "S S     12.345 g" << State::Stable << 12.345 << "g";
    // The parser also accepts a line with its end still attached and strips it, so callers may
    // pass either form.
    QTest::newRow("sics stable CRLF") << sics << "S S     12.345 g\r\n"
                                      << State::Stable << 12.345 << "g";
    QTest::newRow("sics stable CR") << sics << "S S      0.120 g\r" << State::Stable << 0.12 << "g";
    // A moving reading keeps its weight; only its state bars it from being taken.
    QTest::newRow("sics moving") << sics << "S D     12.346 g" << State::Moving << 12.346 << "g";
    // The scale gives no value here, so the state is Moving with an empty unit, and parse_line()
    // skips the weight check for such a row.
    QTest::newRow("sics busy") << sics << "S I" << State::Moving << 0.0 << "";
    QTest::newRow("sics overload") << sics << "S +" << State::Overload << 0.0 << "";
    QTest::newRow("sics underload") << sics << "S -" << State::Underload << 0.0 << "";
    // The sign survives parsing and the line is stable; turning it down is left to take().
    QTest::newRow("sics negative") << sics << "S S    -0.012 g" << State::Stable << -0.012 << "g";
    // Spaces between the sign and the digits are allowed. Losing the sign would turn -1.5 g into a
    // believable weight.
    QTest::newRow("sics sign apart") << sics << "S S  -  1.500 g" << State::Stable << -1.5 << "g";
    QTest::newRow("sics comma") << sics << "S S     12,345 g" << State::Stable << 12.345 << "g";
    QTest::newRow("sics carats") << sics << "S S     10.000 ct" << State::Stable << 2.0 << "ct";
    // Units match in either case, but the reading keeps the text as sent: 5.5 CT gives 1.1 g with
    // the unit still "CT".
    QTest::newRow("sics carats upper") << sics << "S S 5.5 CT" << State::Stable << 1.1 << "CT";
    // A well-formed line in a foreign unit is told apart from garbage, so the message can name the
    // unit to change.
    QTest::newRow("sics ounces") << sics << "S S      0.436 oz" << State::WrongUnit << 0.0 << "oz";
    QTest::newRow("sics pennyweight") << sics << "S S 8.1 dwt" << State::WrongUnit << 0.0 << "dwt";
    // Motion is judged before the unit: the same ounces that are WrongUnit when stable are merely
    // Moving here.
    QTest::newRow("sics moving ounces") << sics << "S D 0.436 oz" << State::Moving << 0.0 << "oz";
    // This protocol always names its unit, so a missing one makes the line garbage rather than
    // assumed grams. The plain protocol differs.
    QTest::newRow("sics no unit") << sics << "S S     12.345" << State::Garbage << 0.0 << "";
    QTest::newRow("sics no value") << sics << "S S" << State::Garbage << 0.0 << "";
    QTest::newRow("sics letters") << sics << "S S  12.3a5 g" << State::Garbage << 0.0 << "";
    // The protocol is never guessed from the line: a valid line of another one is garbage under
    // the configured one.
    QTest::newRow("sics other protocol")
        << sics << "ST,+00012.345  g" << State::Garbage << 0.0 << "";
    QTest::newRow("sics plain line") << sics << "12.345 g" << State::Garbage << 0.0 << "";
    QTest::newRow("sics empty") << sics << "" << State::Garbage << 0.0 << "";

    const auto ad = ScaleProtocol::And;
    QTest::newRow("and stable") << ad << "ST,+00012.345  g" << State::Stable << 12.345 << "g";
    QTest::newRow("and stable LF") << ad << "ST,+00012.345  g\n" << State::Stable << 12.345 << "g";
    QTest::newRow("and unstable") << ad << "US,+00012.346  g" << State::Moving << 12.346 << "g";
    // The digits after OL are filler, not a weight, so no grams or unit are expected from them.
    QTest::newRow("and overload") << ad << "OL,+9999999 g" << State::Overload << 0.0 << "";
    // The comma belongs to the header. A bare "OL" may be a torn line and is garbage, while "OL,"
    // is enough for overload.
    QTest::newRow("and overload bare") << ad << "OL" << State::Garbage << 0.0 << "";
    QTest::newRow("and overload comma") << ad << "OL," << State::Overload << 0.0 << "";
    QTest::newRow("and negative") << ad << "ST,-00000.015  g" << State::Stable << -0.015 << "g";
    QTest::newRow("and gross") << ad << "ST,GS,+00012.345 g" << State::Stable << 12.345 << "g";
    QTest::newRow("and net") << ad << "ST,NT,+00003.500 g" << State::Stable << 3.5 << "g";
    // Gross (GS) and net (NT) are weights of what lies on the scale, but a tare (TR) line is not
    // and must not pass as one.
    QTest::newRow("and tare") << ad << "ST,TR,+00003.500 g" << State::Garbage << 0.0 << "";
    QTest::newRow("and carats") << ad << "ST,+00025.000 ct" << State::Stable << 5.0 << "ct";
    QTest::newRow("and ounces") << ad << "ST,+0000.4354 oz" << State::WrongUnit << 0.0 << "oz";
    // A count of pieces is recognised as a proper line and refused for its unit, PC.
    QTest::newRow("and pieces") << ad << "QT,+0000012 PC" << State::WrongUnit << 0.0 << "PC";
    QTest::newRow("and no unit") << ad << "ST,+00012.345" << State::Garbage << 0.0 << "";
    // Headers are case-sensitive, unlike units.
    QTest::newRow("and lower case header")
        << ad << "st,+00012.345  g" << State::Garbage << 0.0 << "";
    QTest::newRow("and sics line") << ad << "S S     12.345 g" << State::Garbage << 0.0 << "";
    QTest::newRow("and noise") << ad << "\x01\x7f#@" << State::Garbage << 0.0 << "";
    QTest::newRow("and empty") << ad << "" << State::Garbage << 0.0 << "";

    // Plain lines carry no stability mark, so a readable number in an accepted unit counts as
    // stable.
    const auto plain = ScaleProtocol::Plain;
    QTest::newRow("plain grams") << plain << "12.345 g" << State::Stable << 12.345 << "g";
    QTest::newRow("plain comma no space") << plain << "12,345g" << State::Stable << 12.345 << "g";
    // Only this protocol may leave the unit out; the number is then read as grams and the unit
    // stays empty.
    QTest::newRow("plain bare") << plain << "  12.345" << State::Stable << 12.345 << "";
    QTest::newRow("plain bare CRLF") << plain << "  12.345\r\n" << State::Stable << 12.345 << "";
    QTest::newRow("plain gr") << plain << "7.00 gr" << State::Stable << 7.0 << "gr";
    QTest::newRow("plain plus") << plain << "+3.5 g" << State::Stable << 3.5 << "g";
    QTest::newRow("plain minus") << plain << "-3.5 g" << State::Stable << -3.5 << "g";
    QTest::newRow("plain leading point") << plain << ".5 g" << State::Stable << 0.5 << "g";
    QTest::newRow("plain whole") << plain << "12 g" << State::Stable << 12.0 << "g";
    QTest::newRow("plain carats") << plain << "2.5ct" << State::Stable << 0.5 << "ct";
    QTest::newRow("plain ounces") << plain << "0.44 oz" << State::WrongUnit << 0.0 << "oz";
    // Kilograms are refused, not converted: 0.012 kg does not become 12 g.
    QTest::newRow("plain kilograms") << plain << "0.012 kg" << State::WrongUnit << 0.0 << "kg";
    // With both a point and a comma it is unclear which is the decimal mark, so the line is
    // refused instead of being read as 1.234 or 1234.5.
    QTest::newRow("plain two marks") << plain << "1.234,5 g" << State::Garbage << 0.0 << "";
    QTest::newRow("plain words") << plain << "ERROR" << State::Garbage << 0.0 << "";
    QTest::newRow("plain header line")
        << plain << "ST,+00012.345  g" << State::Garbage << 0.0 << "";
    QTest::newRow("plain empty") << plain << "" << State::Garbage << 0.0 << "";
    QTest::newRow("plain spaces") << plain << "    " << State::Garbage << 0.0 << "";
}

void TstScaleReading::parse_line() {
    QFETCH(ScaleProtocol, protocol);
    QFETCH(QString, line);
    QFETCH(State, state);
    QFETCH(double, grams);
    QFETCH(QString, unit);

    const ScaleReading r = scale_reading::parse_line(line, protocol);
    QCOMPARE(r.state, state);
    QCOMPARE(r.stable(), state == State::Stable);
    // Moving rows without a unit or with 0.0 expected have no gram value to compare. Adding 1.0 to
    // both sides is needed because qFuzzyCompare compares relatively and is unreliable near zero.
    if (state == State::Stable || (state == State::Moving && !unit.isEmpty() && grams != 0.0))
        QVERIFY2(qFuzzyCompare(1.0 + r.grams, 1.0 + grams), qPrintable(QString::number(r.grams)));
    if (state == State::Stable || state == State::WrongUnit) QCOMPARE(r.unit, unit);
    QVERIFY(!r.line.endsWith(QLatin1Char('\n')) && !r.line.endsWith(QLatin1Char('\r')));

    // What the person at the scale is told names the case.
    const QString said = scale_reading::describe(r);
    // The switch has no default, so a compiler that warns about unhandled enum values points here
    // when a state is added.
    switch (state) {
    case State::Stable:
        // The text is always in grams, whatever the scale sent: for 10.000 ct it reads "2.00 g".
        QCOMPARE(said, QStringLiteral("Sabit: %1 g").arg(scale_reading::grams_text(grams)));
        break;
    case State::Moving:
        QCOMPARE(said, scale_reading::NOT_STABLE);
        break;
    case State::Overload:
        QCOMPARE(said, scale_reading::OVERLOAD);
        break;
    case State::Underload:
        QCOMPARE(said, scale_reading::UNDERLOAD);
        break;
    case State::WrongUnit:
        // The unit is quoted exactly as sent, "PC" or "oz", so it can be matched with the scale's
        // own display.
        QVERIFY2(said.contains(QLatin1Char('"') + unit + QLatin1Char('"')), qPrintable(said));
        break;
    case State::Garbage:
        QVERIFY2(said.startsWith(QStringLiteral("Tartıdan anlaşılmayan satır")), qPrintable(said));
        break;
    }
}

void TstScaleReading::parse_bytes_keeps_odd_bytes_visible() {
    const ScaleReading r =
        scale_reading::parse_line(QByteArray("S S \xff 1.0 g"), ScaleProtocol::Sics);
    QCOMPARE(r.state, State::Garbage);
    // The byte 0xff becomes the character U+00FF, one character per byte. Decoding as UTF-8 would
    // lose its value, and the message could no longer show what arrived.
    QVERIFY(r.line.contains(QChar(0xff)));
}

void TstScaleReading::protocol_keys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("known");
    QTest::addColumn<ScaleProtocol>("protocol");
    QTest::newRow("sics") << "sics" << true << ScaleProtocol::Sics;
    QTest::newRow("and") << "and" << true << ScaleProtocol::And;
    QTest::newRow("plain") << "plain" << true << ScaleProtocol::Plain;
    // Case and surrounding spaces are ignored, so a hand-edited settings file still works.
    QTest::newRow("upper, spaced") << " AND " << true << ScaleProtocol::And;
    // For unknown keys the protocol column is just filler; the test returns before comparing it.
    QTest::newRow("unknown") << "mettler" << false << ScaleProtocol::Sics;
    QTest::newRow("empty") << "" << false << ScaleProtocol::Sics;
}

void TstScaleReading::protocol_keys() {
    QFETCH(QString, key);
    QFETCH(bool, known);
    QFETCH(ScaleProtocol, protocol);
    const std::optional<ScaleProtocol> p = scale_reading::protocol_from_key(key);
    QCOMPARE(p.has_value(), known);
    // An unknown key gives an empty optional, which must not be dereferenced below.
    if (!known) return;
    QCOMPARE(*p, protocol);
    // The key written for a protocol has to read back as the same one: " AND " gives And, whose
    // own key gives And again.
    QCOMPARE(scale_reading::protocol_from_key(scale_reading::protocol_key(*p)), p);
    QVERIFY(!scale_reading::protocol_title(*p).isEmpty());
}

void TstScaleReading::line_buffer_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");
    // What must remain in the buffer after the last chunk: bytes still waiting for their line end.
    QTest::addColumn<QByteArray>("pending");

    using L = QList<QByteArray>;
    QTest::newRow("LF") << L{"S S 1.0 g\n"} << L{"S S 1.0 g"} << QByteArray();
    QTest::newRow("CR") << L{"S S 1.0 g\r"} << L{"S S 1.0 g"} << QByteArray();
    // The two bytes of CRLF must not yield an empty line between "a" and "b".
    QTest::newRow("CRLF is one end") << L{"a\r\nb\r\n"} << L{"a", "b"} << QByteArray();
    QTest::newRow("LFCR is one end too") << L{"a\n\rb\n\r"} << L{"a", "b"} << QByteArray();
    QTest::newRow("mixed ends") << L{"a\rb\nc\r\n"} << L{"a", "b", "c"} << QByteArray();
    QTest::newRow("partial waits") << L{"S S  12."} << L{} << QByteArray("S S  12.");
    QTest::newRow("partial completed")
        << L{"S S  12.", "345 g\r", "\n"} << L{"S S  12.345 g"} << QByteArray();
    // The CR already completes "x" in the first chunk. The LF that opens the next chunk belongs to
    // that same end and adds no line.
    QTest::newRow("end split from CR") << L{"x\r", "\ny\r", "\n"} << L{"x", "y"} << QByteArray();
    QTest::newRow("byte by byte") << L{"1", "2", ".", "5", "\n"} << L{"12.5"} << QByteArray();
    // Empty lines are swallowed, so they never reach the parser, where they would count as garbage
    // and displace a good reading.
    QTest::newRow("blank lines skipped") << L{"\r\n\r\n\n", "a\n\n"} << L{"a"} << QByteArray();
    QTest::newRow("tail kept") << L{"a\nb"} << L{"a"} << QByteArray("b");
}

void TstScaleReading::line_buffer() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, pending);
    // One buffer takes all chunks of a row, since the unfinished tail has to carry over from one
    // feed() to the next.
    ScaleLineBuffer buffer;
    QList<QByteArray> got;
    for (const QByteArray& c : chunks)
        got += buffer.feed(c);
    QCOMPARE(got, lines);
    QCOMPARE(buffer.pending(), pending);
    // Skipped blank lines and waiting tails are not losses, so the drop counter stays at zero.
    QCOMPARE(buffer.dropped(), 0);
}

void TstScaleReading::line_buffer_drops_too_long_lines() {
    ScaleLineBuffer buffer;
    const QByteArray longest(ScaleLineBuffer::MAX_LINE, '7');
    // A line of exactly MAX_LINE bytes is still delivered; its end byte is not counted.
    QCOMPARE(buffer.feed(longest + "\n"), QList<QByteArray>{longest});
    // One byte more, arriving in pieces: dropped up to its end, the next line is read.
    QVERIFY(buffer.feed(QByteArray(40, 'x')).isEmpty());
    // 40 bytes are waiting already, and MAX_LINE - 39 more make MAX_LINE + 1, the first length
    // that is too long.
    QVERIFY(buffer.feed(QByteArray(ScaleLineBuffer::MAX_LINE - 39, 'x')).isEmpty());
    // While a line is being discarded, further bytes are not stored, so endless noise without a
    // line end can't grow the buffer.
    QVERIFY(buffer.feed(QByteArray(500, 'y')).isEmpty());
    QVERIFY(buffer.pending().isEmpty());
    // "zz" is still the tail of the overlong line and goes with it. Taking it for a new line would
    // hand the parser a fragment.
    QCOMPARE(buffer.feed("zz\r\nS S 1.0 g\r\n"), QList<QByteArray>{"S S 1.0 g"});
    // Counted per line, not per chunk: the four pieces of the long line make one drop.
    QCOMPARE(buffer.dropped(), 1);
}

void TstScaleReading::take_data() {
    QTest::addColumn<QString>("line"); // empty: no reading yet
    QTest::addColumn<qint64>("age_ms");
    QTest::addColumn<double>("grams"); // 0: nothing taken
    QTest::addColumn<QString>("message");

    const qint64 max = scale_reading::MAX_AGE_MS;
    QTest::newRow("stable, fresh") << "S S 12.345 g" << qint64(0) << 12.345 << "";
    // The limit is inclusive: an age of MAX_AGE_MS is accepted, and the next row's one millisecond
    // more is not.
    QTest::newRow("stable at the limit") << "S S 12.345 g" << max << 12.345 << "";
    QTest::newRow("stable, too old")
        << "S S 12.345 g" << max + 1 << 0.0 << scale_reading::NO_READING;
    // A negative age means the clock went backwards. The true age is then unknown, so the reading
    // is refused, not treated as fresh.
    QTest::newRow("clock behind") << "S S 12.345 g" << qint64(-5) << 0.0
                                  << scale_reading::NO_READING;
    QTest::newRow("carats") << "S S 10 ct" << qint64(10) << 2.0 << "";
    QTest::newRow("no reading") << "" << qint64(0) << 0.0 << scale_reading::NO_READING;
    QTest::newRow("moving") << "S D 12.345 g" << qint64(0) << 0.0 << scale_reading::NOT_STABLE;
    QTest::newRow("busy") << "S I" << qint64(0) << 0.0 << scale_reading::NOT_STABLE;
    QTest::newRow("overload") << "S +" << qint64(0) << 0.0 << scale_reading::OVERLOAD;
    QTest::newRow("underload") << "S -" << qint64(0) << 0.0 << scale_reading::UNDERLOAD;
    QTest::newRow("zero") << "S S 0.000 g" << qint64(0) << 0.0 << scale_reading::NOTHING_ON_SCALE;
    // Stable but below zero: it gets the same answer as an empty scale, so a negative weight never
    // fills a field.
    QTest::newRow("negative") << "S S -0.012 g" << qint64(0) << 0.0
                              << scale_reading::NOTHING_ON_SCALE;
    QTest::newRow("ounces") << "S S 0.4 oz" << qint64(0) << 0.0
                            << "Tartı birimi \"oz\" kabul edilmiyor; tartıyı gram (g) veya "
                               "karat (ct) birimine alın";
    QTest::newRow("garbage") << "S S x g" << qint64(0) << 0.0
                             << "Tartıdan anlaşılmayan satır: \"S S x g\"";
}

void TstScaleReading::take() {
    QFETCH(QString, line);
    QFETCH(qint64, age_ms);
    QFETCH(double, grams);
    QFETCH(QString, message);
    std::optional<ScaleReading> latest;
    // An empty line stands for no reading at all and leaves the optional unset; parsing it would
    // give garbage and another message.
    if (!line.isEmpty()) latest = scale_reading::parse_line(line, ScaleProtocol::Sics);
    const scale_reading::Take t = scale_reading::take(latest, age_ms);
    QCOMPARE(t.ok(), grams != 0.0);
    if (t.ok()) {
        // QCOMPARE allows doubles a small relative difference, which absorbs rounding in the carat
        // conversion.
        QCOMPARE(*t.grams, grams);
        QVERIFY(t.message.isEmpty());
    } else {
        QCOMPARE(t.message, message);
    }
}

void TstScaleReading::grams_text_data() {
    QTest::addColumn<double>("grams");
    QTest::addColumn<QString>("text");
    QTest::newRow("three decimals") << 12.345 << "12.345";
    QTest::newRow("trailing zero") << 12.34 << "12.34";
    // At least two and at most three decimals are shown: 12.3 is padded to "12.30", while 12.34
    // gets no third digit.
    QTest::newRow("two kept") << 12.3 << "12.30";
    QTest::newRow("whole") << 7.0 << "7.00";
    // Multiplying carats can leave a tiny binary remainder; rounding to three decimals first makes
    // it disappear from the text.
    QTest::newRow("carat product") << 2.0000000000000004 << "2.00";
    QTest::newRow("rounded") << 0.1235 << "0.124";
    // No thousands separator is inserted, which could be mistaken for a decimal mark.
    QTest::newRow("big") << 9999.999 << "9999.999";
}

void TstScaleReading::grams_text() {
    QFETCH(double, grams);
    QFETCH(QString, text);
    QCOMPARE(scale_reading::grams_text(grams), text);
}

QTEST_GUILESS_MAIN(TstScaleReading)
#include "tst_scale_reading.moc"
