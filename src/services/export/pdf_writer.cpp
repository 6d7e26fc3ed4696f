#include "services/export/pdf_writer.h"

#include "services/export/cell_text.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace exporting {

namespace {

// Share of the page width a column of each kind takes, before scaling to the page.
double weight_of(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return 2.2;
    case ColumnKind::DateTime:
        return 1.5;
    case ColumnKind::Money:
        return 1.4;
    case ColumnKind::Number2:
    case ColumnKind::Number3:
        return 1.0;
    case ColumnKind::Integer:
        break;
    }
    return 0.7;
}

bool right_aligned(ColumnKind kind) {
    return kind != ColumnKind::Text && kind != ColumnKind::DateTime;
}

} // namespace

PdfWriter::PdfWriter(const QString& path, const QString& document_title)
    : pending_(path), document_title_(document_title) {}

PdfWriter::~PdfWriter() {
    if (painter_ && painter_->isActive()) painter_->end();
}

bool PdfWriter::open(QString* error) {
    if (!pending_.create(error)) return false;
    // On a file of our own: QPdfWriter does not say when a write fails, the file does.
    file_.setFileName(pending_.temp_path());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("PDF dosyası açılamadı: ") + file_.errorString();
        return false;
    }
    pdf_ = std::make_unique<QPdfWriter>(&file_);
    pdf_->setResolution(150);
    pdf_->setCreator(QStringLiteral("Velmora"));
    pdf_->setTitle(document_title_);
    pdf_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                    QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(pdf_.get())) {
        *error = QStringLiteral("PDF dosyası açılamadı: ") + pending_.temp_path();
        return false;
    }
    font_.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font_.setPointSizeF(8);
    // No ligatures: "ﬁ" would reach a reader of the text (search, copy) as one character.
    font_.setLetterSpacing(QFont::AbsoluteSpacing, 0.1); // any spacing turns them off
    bold_ = font_;
    bold_.setBold(true);
    page_width_ = pdf_->width();
    page_height_ = pdf_->height();
    row_height_ = QFontMetricsF(font_, pdf_.get()).height() * 1.45;
    QFont title = font_;
    title.setPointSizeF(13);
    title.setBold(true);
    painter_->setFont(title);
    const double title_height = QFontMetricsF(title, pdf_.get()).height() * 1.6;
    painter_->drawText(QRectF(0, 0, page_width_, title_height), Qt::AlignLeft | Qt::AlignVCenter,
                       document_title_);
    y_ = title_height;
    return true;
}

void PdfWriter::draw_footer() {
    painter_->setFont(font_);
    painter_->setPen(Qt::gray);
    painter_->drawText(QRectF(0, page_height_ - row_height_, page_width_, row_height_),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Sayfa %1").arg(page_));
    painter_->setPen(Qt::black);
}

void PdfWriter::new_page() {
    draw_footer();
    pdf_->newPage();
    ++page_;
    y_ = 0;
}

// Room for `height` above the footer, on a new page when this one is full.
bool PdfWriter::need(double height) {
    if (y_ + height <= page_height_ - row_height_) return false;
    new_page();
    return true;
}

void PdfWriter::draw_cells(const QStringList& texts, bool bold) {
    painter_->setFont(bold ? bold_ : font_);
    const QFontMetricsF metrics(bold ? bold_ : font_, pdf_.get());
    const double pad = row_height_ * 0.2;
    for (qsizetype c = 0; c < table_.columns.size(); ++c) {
        const QRectF cell(x_[c] + pad, y_, width_[c] - 2 * pad, row_height_);
        const QString text = metrics.elidedText(texts.value(c), Qt::ElideRight, cell.width());
        const Qt::Alignment align =
            (right_aligned(table_.columns[c].kind) ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter;
        painter_->drawText(cell, int(align), text);
    }
    y_ += row_height_;
}

void PdfWriter::draw_header(bool continued) {
    QFont title = bold_;
    title.setPointSizeF(10);
    painter_->setFont(title);
    const double height = row_height_ * 1.3;
    painter_->drawText(QRectF(0, y_, page_width_, height), Qt::AlignLeft | Qt::AlignBottom,
                       continued ? table_.title + QStringLiteral(" (devam)") : table_.title);
    y_ += height;
    QStringList titles;
    for (const Column& c : table_.columns)
        titles << c.title;
    draw_cells(titles, true);
    painter_->drawLine(QPointF(0, y_), QPointF(page_width_, y_));
}

bool PdfWriter::begin_table(const Table& table) {
    if (failed()) return false;
    table_ = table;
    double total = 0;
    for (const Column& c : table.columns)
        total += weight_of(c.kind);
    // A table of few columns (a set of cards) keeps narrow columns instead of spreading out.
    const double used = page_width_ * std::min(1.0, total / 10.0);
    x_.clear();
    width_.clear();
    double x = 0;
    for (const Column& c : table.columns) {
        const double w = total > 0 ? used * weight_of(c.kind) / total : 0;
        x_ << x;
        width_ << w;
        x += w;
    }
    if (y_ > 0) y_ += row_height_; // a gap after the table above
    need(row_height_ * 4);         // never a title and header alone at the foot of a page
    draw_header(false);
    return true;
}

bool PdfWriter::write_rows(const QVector<Row>& rows) {
    if (failed()) return false;
    QStringList texts;
    for (const Row& row : rows) {
        if (need(row_height_)) draw_header(true);
        texts.clear();
        for (qsizetype c = 0; c < table_.columns.size(); ++c)
            texts << print_cell(row.value(c), table_.columns[c].kind);
        draw_cells(texts, false);
    }
    return true;
}

bool PdfWriter::end_table() {
    return !failed();
}

bool PdfWriter::commit() {
    if (failed()) return false;
    draw_footer();
    const bool ended = painter_->end();
    pdf_.reset();
    file_.close();
    if (!ended || file_.error() != QFileDevice::NoError)
        return fail(QStringLiteral("PDF dosyası yazılamadı: ") + file_.errorString());
    QString error;
    if (!pending_.commit(&error)) return fail(error);
    return true;
}

} // namespace exporting
