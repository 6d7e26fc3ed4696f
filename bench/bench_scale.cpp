/*
 * Measures how long a weight line takes from being written to a pseudo-terminal until it stands in
 * the dialog's weight field, beside a bare read of the same line. A socat process joins two
 * terminals: the bench writes into one end, and the code being timed reads from the other. The
 * dialog's rounds run first and the bare rounds after them, on the same pair. Times are reported
 * only when both sides finish all their rounds.
 */
#include "bench_registry.h"

#include "domain/scale_line_buffer.h"
#include "services/devices/scale_port.h"
#include "ui/manual_product_dialog.h"
#include "ui/scale_field_link.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

constexpr int ROUNDS = 50;
// This limit holds for each single wait, not for the whole bench.
constexpr int WAIT_MS = 10000;

// Runs the event loop until done() holds, which lets the readers' signals arrive on this same
// thread. The condition is tested before the deadline, so one that has just become true still
// counts.
bool wait_for(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(WAIT_MS);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Sorts its own copy, so the caller's order stays. With 50 values it takes index 25, the upper of
// the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A stable line written into a socat pseudo-terminal until the unlabelled-piece dialog's
// weight field shows it (reading on the event loop, then F8's fill); the baseline reads the
// same line from the same terminal with a bare notifier and line buffer.
void run(BenchContext& ctx) {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        std::fprintf(stderr, "scale_reading_to_field: socat is not installed\n");
        return;
    }
    const QString sim = ctx.work_dir + QStringLiteral("/bench-scale-sim");
    const QString dev = ctx.work_dir + QStringLiteral("/bench-scale-dev");
    QProcess relay;
    relay.setStandardErrorFile(QProcess::nullDevice());
    // Raw mode passes the bytes unchanged, and echo=0 keeps a written line from coming back to its
    // writer.
    relay.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + sim,
                        QStringLiteral("pty,raw,echo=0,link=") + dev});
    // A started process is not enough: the two links appear a little later, and opening them too
    // early would fail.
    if (!relay.waitForStarted(WAIT_MS) ||
        !wait_for([&] { return QFileInfo::exists(sim) && QFileInfo::exists(dev); })) {
        std::fprintf(stderr, "scale_reading_to_field: socat made no pty pair\n");
        return;
    }
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process.
    const int out = ::open(QFile::encodeName(sim).constData(), O_RDWR | O_NOCTTY);
    // Round 3 gives 10.75. Steps of 0.25 are exact in binary and fit two decimals, so the field
    // can be compared with == below.
    const auto line_for = [](int i) {
        return QStringLiteral("S S     %1 g\r\n").arg(10.0 + i * 0.25, 0, 'f', 2).toLatin1();
    };
    const auto send = [out](const QByteArray& bytes) {
        return ::write(out, bytes.constData(), size_t(bytes.size())) == bytes.size();
    };

    // The inner block destroys the port and the dialog before the baseline opens the same
    // terminal, as two readers would split its bytes between them.
    std::vector<double> field_ms;
    {
        ScaleSettings s = ScaleSettings::defaults_for(ScaleProtocol::Sics);
        s.port = dev;
        s.flow = QStringLiteral("none");
        ScalePort scale;
        scale.configure(s);
        ManualProductDialog dialog(nullptr);
        dialog.set_scale(&scale);
        dialog.show();
        int seen = 0;
        QObject::connect(&scale, &ScalePort::reading_received, &dialog, [&] {
            ++seen;
            dialog.weight_scale()->fill();
        });
        for (int i = 0; i < ROUNDS && scale.is_open(); ++i) {
            const double want = 10.0 + i * 0.25;
            QElapsedTimer t;
            t.start();
            if (!send(line_for(i))) break;
            // The count shows that this round's reading has arrived, and the value shows that it
            // has reached the field.
            if (!wait_for([&] { return seen > i && dialog.weight_input()->value() == want; }))
                break;
            field_ms.push_back(t.nsecsElapsed() / 1e6);
        }
    }

    std::vector<double> bare_ms;
    {
        const int in = ::open(QFile::encodeName(dev).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QSocketNotifier notifier(in, QSocketNotifier::Read);
        ScaleLineBuffer buffer;
        int lines = 0;
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char chunk[256];
            const ssize_t n = ::read(in, chunk, sizeof chunk);
            // One read may bring part of a line, so the count grows by what the buffer returns,
            // not by the number of reads.
            if (n > 0) lines += int(buffer.feed(QByteArray(chunk, int(n))).size());
        });
        for (int i = 0; i < ROUNDS; ++i) {
            QElapsedTimer t;
            t.start();
            if (!send(line_for(i)) || !wait_for([&] { return lines > i; })) break;
            bare_ms.push_back(t.nsecsElapsed() / 1e6);
        }
        ::close(in);
    }
    ::close(out);
    relay.terminate();
    relay.waitForFinished(WAIT_MS);
    // A round that failed ended its loop early, so a short list means the medians would not cover
    // the same readings.
    if (field_ms.size() != ROUNDS || bare_ms.size() != ROUNDS) {
        std::fprintf(stderr, "scale_reading_to_field: %zu of %d readings reached the field\n",
                     field_ms.size(), ROUNDS);
        return;
    }
    ctx.report_ms_against(QStringLiteral("scale_reading_to_field"), median(field_ms),
                          QStringLiteral("_bare_pty_read_ms"), median(bare_ms));
    ctx.report(QStringLiteral("scale_reading_to_field_max_ms"),
               *std::max_element(field_ms.begin(), field_ms.end()), QStringLiteral("ms"));
}

BenchRegistration registration(QStringLiteral("scale_reading_to_field"), run);

} // namespace
