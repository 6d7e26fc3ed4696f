#pragma once

// Reading printed receipts back: the PDF's text and word boxes through poppler's tools, which
// know nothing of how the receipt was laid out.

#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <QtTest>

namespace receipttest {

inline QString run_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(testsupport::WAIT_MS) || p.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 failed: %2")
                                    .arg(program, QString::fromUtf8(p.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every page, physical layout kept (one printed row per text line).
inline QString pdf_text(const QString& path) {
    return run_tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The text in poppler's reading order: a column wrapped over several lines stays together.
inline QString pdf_reading_text(const QString& path) {
    return run_tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
}

struct Word {
    QString text;
    double x_min = 0, x_max = 0;
};

struct PdfPages {
    QVector<QSizeF> sizes; // points
    QVector<Word> words;   // of all pages
};

// Page sizes and word boxes (pdftotext -bbox), in points.
inline PdfPages pdf_boxes(const QString& path) {
    const QString html =
        run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    PdfPages out;
    static const QRegularExpression page(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    for (auto m = page.globalMatch(html); m.hasNext();) {
        const auto hit = m.next();
        out.sizes << QSizeF(hit.captured(1).toDouble(), hit.captured(2).toDouble());
    }
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
                       "yMax=\"[0-9.]+\">([^<]*)</word>"));
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto hit = m.next();
        out.words.push_back(
            {hit.captured(3), hit.captured(1).toDouble(), hit.captured(2).toDouble()});
    }
    return out;
}

inline double mm_to_pt(double mm) {
    return mm / 25.4 * 72.0;
}

// The text between the first `from` and the next `to` after it (to the end when `to` is
// empty or missing).
inline QString between(const QString& text, const QString& from, const QString& to) {
    const int start = text.indexOf(from);
    if (start < 0) return {};
    const int end = to.isEmpty() ? -1 : text.indexOf(to, start + from.size());
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// Whitespace and line breaks removed: a text wrapped over several lines reads as one.
inline QString squeezed(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// True when the words of `phrase` appear in `text` in their order, whatever lies between
// them (pdftotext reads a table row across its cells, so a wrapped name comes interleaved).
inline bool words_in_order(const QString& text, const QString& phrase) {
    qsizetype at = 0;
    for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        at = text.indexOf(word, at);
        if (at < 0) return false;
        at += word.size();
    }
    return true;
}

} // namespace receipttest
