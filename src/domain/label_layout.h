#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

// Where the parts of a barcode label go, in pixels of the label image: a 24-row text band,
// the symbol, and one white row below it.
struct LabelLayout {
    static constexpr int NAME_CHARS = 25;
    static constexpr int NAME_PIXEL_SIZE = 9;   // bold
    static constexpr int DETAIL_PIXEL_SIZE = 8; // regular

    QSize size;
    QPoint symbol_at;
    QPoint name_at;   // top-left of line 1
    QPoint detail_at; // top-left of line 2
    QString name_line;
    QString detail_line;
};

LabelLayout label_layout(const QSize& symbol, const QString& product_name,
                         const QString& weight_str, const QString& barcode_code);

// The first n characters (code points, so a surrogate pair is never cut in half).
QString first_characters(const QString& text, int n);
