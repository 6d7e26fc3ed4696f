/*
 * Works out a label's size, positions and texts without drawing: the image is as wide as the
 * symbol, and text is limited by characters, not by measured width.
 */
#include "domain/label_layout.h"

LabelLayout label_layout(const QSize& symbol, const QString& product_name,
                         const QString& weight_str, const QString& barcode_code) {
    LabelLayout l;
    // A 200 x 80 symbol gives a 200 x 105 image.
    l.size = QSize(symbol.width(), symbol.height() + 25);
    l.symbol_at = QPoint(0, 24);
    l.name_at = QPoint(2, 2);
    l.detail_at = QPoint(2, 12);
    l.name_line = first_characters(product_name, LabelLayout::NAME_CHARS);
    l.detail_line = QStringLiteral("%1 - %2").arg(weight_str, barcode_code);
    return l;
}

QString first_characters(const QString& text, int n) {
    qsizetype units = 0;
    // A high surrogate at the very end counts as one unit, so units never passes the end of the
    // text.
    for (int seen = 0; seen < n && units < text.size(); ++seen)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}
