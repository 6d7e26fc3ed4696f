#pragma once

// Independent readers of what the program sends to its printers, and a loopback printer.
//  - decode_escpos: strips the ESC/POS commands a receipt may hold (anything else is reported
//    as unknown) and turns the text back into Unicode with glibc's iconv CP857 table.
//  - PrinterStandIn: a QTcpServer on an ephemeral loopback port keeping every byte, which
//    answers a printer's status request, never reads, or closes at once.
//  - render_zpl: zpl-renderer-js under node draws a ZPL tag to PNG for zbarimg.

#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <iconv.h>
#include <memory>
#include <vector>

namespace printtest {

// One byte string in CP857 to Unicode through iconv; an undefined byte becomes U+FFFD.
inline QString cp857_to_unicode(const QByteArray& bytes) {
    QString out;
    iconv_t cd = iconv_open("UTF-8", "CP857");
    if (cd == reinterpret_cast<iconv_t>(-1)) return QStringLiteral("<no iconv CP857>");
    for (const char byte : bytes) {
        char in[1] = {byte};
        char buf[8];
        char* ip = in;
        char* op = buf;
        size_t il = 1, ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1))
            out += QChar(0xFFFD);
        else
            out += QString::fromUtf8(buf, static_cast<int>(op - buf));
    }
    iconv_close(cd);
    return out;
}

struct EscposLine {
    QString text;
    int mode = 0; // ESC ! in force where the line began
};

struct EscposDecoded {
    bool initialised_first = false; // ESC @ as the very first command
    int code_page = -1;             // ESC t n
    QVector<EscposLine> lines;
    QStringList code128; // GS k 73 data, the code set prefix ({B) dropped
    int cuts = 0;
    int drawer_kicks = 0;
    QByteArray last_kick; // ESC p m t1 t2
    int status_requests = 0;
    bool cut_after_text = false; // nothing printed after the last cut
    QStringList unknown;         // commands this reader does not know

    QString text() const {
        QStringList t;
        for (const EscposLine& l : lines)
            t << l.text;
        return t.join(QLatin1Char('\n'));
    }
    // The text with all whitespace removed: wrapped words read as one.
    QString squeezed() const {
        QString t = text();
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        return t;
    }
};

inline EscposDecoded decode_escpos(const QByteArray& b) {
    EscposDecoded d;
    QByteArray line;
    int mode = 0, line_mode = 0;
    bool printed_since_cut = false;
    const auto flush = [&] {
        d.lines.push_back({cp857_to_unicode(line), line_mode});
        if (!line.isEmpty()) printed_since_cut = true;
        line.clear();
        line_mode = mode;
    };
    const auto at = [&](qsizetype i) {
        return i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    };
    qsizetype i = 0;
    bool first = true;
    while (i < b.size()) {
        const unsigned char c = at(i);
        if (c == 0x1B) {
            const unsigned char cmd = at(i + 1);
            if (first) d.initialised_first = cmd == '@';
            switch (cmd) {
            case '@':
                i += 2;
                break;
            case 't':
                d.code_page = at(i + 2);
                i += 3;
                break;
            case '!':
                mode = at(i + 2);
                if (line.isEmpty()) line_mode = mode;
                i += 3;
                break;
            case 'a':
            case 'E':
            case 'd':
                i += 3;
                break;
            case 'p':
                ++d.drawer_kicks;
                d.last_kick = b.mid(i, 5);
                i += 5;
                break;
            default:
                d.unknown << QStringLiteral("ESC %1").arg(cmd);
                i += 2;
            }
        } else if (c == 0x1D) {
            const unsigned char cmd = at(i + 1);
            switch (cmd) {
            case 'h':
            case 'w':
            case 'H':
            case 'f':
            case '!':
                i += 3;
                break;
            case 'k': {
                const int m = at(i + 2);
                if (m != 73) d.unknown << QStringLiteral("GS k %1").arg(m);
                const int n = at(i + 3);
                QByteArray data = b.mid(i + 4, n);
                if (data.startsWith("{B")) data = data.mid(2);
                d.code128 << QString::fromLatin1(data);
                i += 4 + n;
                break;
            }
            case 'V': {
                const int m = at(i + 2);
                ++d.cuts;
                if (!line.isEmpty()) flush();
                d.cut_after_text = printed_since_cut;
                printed_since_cut = false;
                i += (m == 65 || m == 66) ? 4 : 3;
                break;
            }
            default:
                d.unknown << QStringLiteral("GS %1").arg(cmd);
                i += 2;
            }
        } else if (c == 0x10 && at(i + 1) == 0x04) {
            ++d.status_requests;
            i += 3;
        } else if (c == 0x0A) {
            flush();
            ++i;
        } else if (c < 0x20) {
            d.unknown << QStringLiteral("control %1").arg(c);
            ++i;
        } else {
            if (line.isEmpty()) line_mode = mode;
            line.append(static_cast<char>(c));
            ++i;
        }
        first = false;
    }
    if (!line.isEmpty()) flush();
    if (printed_since_cut) d.cut_after_text = false;
    return d;
}

// A printer on a loopback port: keeps what each connection sent.
class PrinterStandIn : public QObject {
public:
    enum class Behaviour {
        Answer,      // reads everything, answers a status request with one byte
        NeverRead,   // accepts and leaves every byte unread, answers nothing
        CloseAtOnce, // accepts and closes the connection without a word
    };

    explicit PrinterStandIn(Behaviour b = Behaviour::Answer) : behaviour_(b) {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return listening_; }
    quint16 port() const { return server_.serverPort(); }
    QString connection() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port()); }
    int connections() const { return connections_; }
    // What the jobs sent, one entry per connection, in order.
    const QList<QByteArray>& jobs() const { return jobs_; }
    // Jobs whose status request arrived (the sender's last bytes).
    int answered() const { return answered_; }

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++connections_;
            sockets_.emplace_back(s);
            const int index = static_cast<int>(jobs_.size());
            jobs_ << QByteArray();
            if (behaviour_ == Behaviour::CloseAtOnce) {
                s->close();
                continue;
            }
            if (behaviour_ == Behaviour::NeverRead) continue;
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, index] {
                jobs_[index] += s->readAll();
                const QByteArray& got = jobs_[index];
                if (got.endsWith("\x10\x04\x01") || got.endsWith("~HS\n") ||
                    got.endsWith("\x1b!?")) {
                    ++answered_;
                    s->write(QByteArray("\x12", 1));
                }
            });
        }
    }

    Behaviour behaviour_;
    QTcpServer server_;
    bool listening_ = false;
    int connections_ = 0;
    int answered_ = 0;
    QList<QByteArray> jobs_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

// The workstation settings of this process redirected into a folder of the test's own.
inline void redirect_settings(const QString& dir) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
}

inline QString tools_dir() {
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    return QDir(source.isEmpty() ? QStringLiteral(".") : source)
        .filePath(QStringLiteral("tests/tools"));
}

// Why the ZPL renderer cannot run here, or empty when it can.
inline QString zpl_renderer_missing() {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed (scripts/install-deps)");
    if (!QFile::exists(QDir(tools_dir()).filePath(QStringLiteral("node_modules/zpl-renderer-js"))))
        return QStringLiteral(
            "zpl-renderer-js is not installed in tests/tools (scripts/install-deps)");
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        return QStringLiteral("zbarimg is not installed (scripts/install-deps)");
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        return QStringLiteral("ImageMagick's convert is not installed (scripts/install-deps)");
    return {};
}

// Skips outside CI, fails under CI=true.
#define REQUIRE_ZPL_RENDERER()                                                                     \
    do {                                                                                           \
        const QString why = printtest::zpl_renderer_missing();                                     \
        if (!why.isEmpty()) {                                                                      \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) QFAIL(qPrintable(why));       \
            QSKIP(qPrintable(why));                                                                \
        }                                                                                          \
    } while (0)

// Renders the ZPL to PNG at the tag's size; the PNG's path, or empty with the reason in *error.
inline QString render_zpl(const QByteArray& zpl, const QString& dir, double width_mm,
                          double height_mm, int dpi, QString* error) {
    const QString in = QDir(dir).filePath(QStringLiteral("tag.zpl"));
    const QString out = QDir(dir).filePath(QStringLiteral("tag.png"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(zpl) != zpl.size()) {
        *error = f.errorString();
        return {};
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("node"), {QDir(tools_dir()).filePath(QStringLiteral("zpl_to_png.cjs")),
                                     in, out, QString::number(width_mm), QString::number(height_mm),
                                     QString::number(qRound(dpi / 25.4))});
    if (!p.waitForFinished(testsupport::WAIT_MS) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // Three pixels a dot, by pixel replication (the symbol itself unchanged): zbar misreads
    // some symbols whose narrowest bar is one or two pixels wide, as a printed tag never is
    // to a scanner.
    const QString scaled = QDir(dir).filePath(QStringLiteral("tag_x3.png"));
    QProcess c;
    c.start(QStringLiteral("convert"), {out, QStringLiteral("-filter"), QStringLiteral("point"),
                                        QStringLiteral("-resize"), QStringLiteral("300%"), scaled});
    if (!c.waitForFinished(testsupport::WAIT_MS) || c.exitCode() != 0) {
        *error = QStringLiteral("convert: ") + QString::fromUtf8(c.readAllStandardError());
        return {};
    }
    return scaled;
}

inline QStringList zbar(const QString& png) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    if (!p.waitForFinished(testsupport::WAIT_MS)) return {QStringLiteral("<zbarimg hung>")};
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

} // namespace printtest
