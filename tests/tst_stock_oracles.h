#pragma once

// Independent readers for printed labels: zbarimg decodes the barcode of an image, pdftoppm
// turns a PDF page into an image.

#include "test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace stocktest {

// The decoded data of every barcode zbarimg finds in the image ("CODE-128:..." lines with
// the type dropped), or the failure as "<zbarimg: ...>".
inline QStringList zbar_decode(const QString& image_path) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), image_path});
    if (!p.waitForFinished(testsupport::WAIT_MS))
        return {QStringLiteral("<zbarimg: did not finish>")};
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (out.isEmpty()) return {};
    return out.split(QLatin1Char('\n'));
}

// Renders the first page of the PDF at `dpi` to a PNG; returns its path, or empty.
inline QString pdf_page_png(const QString& pdf, const QString& out_prefix, int dpi = 300) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
             out_prefix});
    if (!p.waitForFinished(testsupport::WAIT_MS) || p.exitCode() != 0) return {};
    return out_prefix + QStringLiteral(".png");
}

inline bool tools_present() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

} // namespace stocktest
