/*
 * Turns a stored receipt into rows of measured text and paints them on a printer or into a PDF.
 * print_receipt does the work in two passes: lay_out measures each cell against the device's
 * printable width, then a painting loop draws the finished layouts from top to bottom. Measuring
 * comes first because the length of a roll page depends on the wrapped text. Both passes use the
 * same device, so its resolution and page width must be settled before lay_out runs.
 * write_receipt_pdf and print_with_dialog only prepare a device and a paper, and
 * print_sale_receipt chooses between a configured receipt printer and the dialog.
 */
#include "ui/receipt_printer.h"

#include "database/snapshot_queries.h"
#include "services/devices/shop_details_settings.h"
#include "ui/custom_message_box.h"
#include "ui/device_printing.h"
#include "ui/page_db.h"
#include "ui/print_dialogs.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace receipt_printer {

namespace {

using receipt_layout::Align;
using receipt_layout::Paper;
using receipt_layout::PaperGeometry;
using receipt_layout::Row;
using receipt_layout::Style;

// A roll is cut after the receipt, but not shorter than this.
constexpr double MIN_ROLL_MM = 60.0;
constexpr double ROW_GAP_MM = 0.6;
// Height added above a row that has a rule; the line is drawn in the middle of it.
constexpr double RULE_GAP_MM = 1.2;
constexpr double MIN_POINTS = 5.0;

// Sizes are offsets from the paper's body size: a body of 8 pt gives a title of 11, a total of 10,
// a table header of 7.5 and small text of 6.5. The second family serves systems without Arial.
QFont font_for(Style style, double body_points) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    double points = body_points;
    bool bold = false;
    switch (style) {
    case Style::Title:
        points += 3;
        bold = true;
        break;
    case Style::Heading:
        points += 1;
        bold = true;
        break;
    case Style::Bold:
        bold = true;
        break;
    case Style::Small:
        points -= 1.5;
        break;
    case Style::TableHeader:
        points -= 0.5;
        bold = true;
        break;
    case Style::Total:
        points += 2;
        bold = true;
        break;
    case Style::Normal:
        break;
    }
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

Qt::Alignment qt_align(Align a) {
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// A row measured for the device: one text layout per cell, at its x, and the row's height.
struct LaidRow {
    // Runs parallel to `x`: cell i is drawn at x[i]. QTextLayout cannot be copied, so rows are
    // moved, never copied.
    std::vector<std::unique_ptr<QTextLayout>> cells;
    std::vector<double> x;
    double height = 0.0;
    bool rule_above = false;
};

// At 300 dpi, 1 mm is about 11.8 px.
double mm_to_px(double mm, const QPaintDevice& device) {
    return mm / 25.4 * device.logicalDpiY();
}

// Lays `text` out in lines of `width`; returns the layout and its height, or, for an
// unbounded width, its widest line in place of the height.
std::pair<std::unique_ptr<QTextLayout>, double> lay_lines(const QString& text, const QFont& font,
                                                          const QTextOption& option, double width,
                                                          const QPaintDevice& device) {
    // Passing the device makes the font metrics follow its resolution instead of the screen's.
    auto layout = std::make_unique<QTextLayout>(text, font, &device);
    layout->setTextOption(option);
    double y = 0.0;
    double widest = 0.0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout->endLayout();
    // A width of 1e9 stands for unbounded; lay_out uses it to measure single words.
    return {std::move(layout), width >= 1e9 ? widest : y};
}

std::vector<LaidRow> lay_out(const QVector<Row>& rows, const PaperGeometry& geometry,
                             const QPaintDevice& device) {
    const double width = device.width();
    const double gap = mm_to_px(ROW_GAP_MM, device);
    // A little room between cells, so a right-aligned value never touches its label.
    const double cell_pad = mm_to_px(1.0, device);
    std::vector<LaidRow> out;
    for (const Row& row : rows) {
        LaidRow laid;
        laid.rule_above = row.rule_above;
        double x = 0.0;
        for (int i = 0; i < row.cells.size(); ++i) {
            // Widths are shares of the printable width: 0.4 of 800 px is 320 px. A cell without a
            // share gets the whole width.
            const double cell_width = width * row.widths.value(i, 1.0);
            const bool last = i == row.cells.size() - 1;
            QString text = row.cells[i].text;
            // QTextLayout does not break a line at a newline character, but does at a line
            // separator.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            // The last cell has no neighbour on its right, so it gives up only half the padding.
            // The floor of 1 keeps a very narrow cell from getting a zero or negative line width,
            // which would also spoil the font scaling below.
            const double line_width = std::max(1.0, cell_width - (last ? cell_pad / 2 : cell_pad));
            QTextOption option(qt_align(row.cells[i].align));
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            // Hinted screen metrics are narrower than the glyphs in a PDF or on paper.
            option.setUseDesignMetrics(true);
            QFont font = font_for(row.style, geometry.body_points);
            // A number or code split over two lines misreads: a word wider than the cell makes
            // the text smaller until it fits; only below the smallest size is a word broken.
            double widest = 0.0;
            for (const QString& word : QString(text)
                                           .replace(QChar::LineSeparator, QLatin1Char(' '))
                                           .split(QLatin1Char(' ')))
                widest = std::max(widest, lay_lines(word, font, option, 1e9, device).second);
            // An 8 pt word 200 px wide in a 160 px line gives 8 × 160 / 200 × 0.98, about 6.3 pt;
            // the 2 % is slack, since glyph widths do not scale exactly with the size. The whole
            // cell shrinks, while the row's other cells keep their size.
            if (widest > line_width)
                font.setPointSizeF(
                    std::max(MIN_POINTS, font.pointSizeF() * line_width / widest * 0.98));
            auto [layout, y] = lay_lines(text, font, option, line_width, device);
            // The tallest cell sets the row's height, so a wrapped cell pushes the next row down
            // for all columns.
            laid.height = std::max(laid.height, y);
            laid.cells.push_back(std::move(layout));
            laid.x.push_back(x);
            x += cell_width;
        }
        laid.height += gap;
        out.push_back(std::move(laid));
    }
    return out;
}

double rule_gap(const QPaintDevice& device) {
    return mm_to_px(RULE_GAP_MM, device);
}

// Must add up the same heights and rule gaps as the painting loop in print_receipt, or a roll page
// would be cut too short or too long.
double content_height(const std::vector<LaidRow>& rows, const QPaintDevice& device) {
    double h = 0.0;
    for (const LaidRow& r : rows)
        h += r.height + (r.rule_above ? rule_gap(device) : 0.0);
    return h;
}

QPageLayout page_layout(const PaperGeometry& geometry, double height_mm) {
    // An exact match keeps Qt from replacing the size with a standard one that is merely close.
    // The top margin serves for the bottom too.
    return QPageLayout(QPageSize(QSizeF(geometry.width_mm, height_mm), QPageSize::Millimeter,
                                 QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait,
                       QMarginsF(geometry.side_margin_mm, geometry.top_margin_mm,
                                 geometry.side_margin_mm, geometry.top_margin_mm),
                       QPageLayout::Millimeter);
}

} // namespace

// Also returns false when the device refuses a page layout.
bool print_receipt(const StoredReceipt& receipt, Paper paper, QPagedPaintDevice& device) {
    const PaperGeometry geometry = receipt_layout::paper_geometry(paper);
    const QVector<Row> rows = receipt_layout::rows(receipt, paper);
    // A paper height of zero or less marks a roll.
    const bool roll = geometry.height_mm <= 0.0;

    // The width is known before the length: lay the rows out on a provisional page, then
    // give a roll exactly the length they take.
    if (!device.setPageLayout(page_layout(geometry, roll ? 1000.0 : geometry.height_mm)))
        return false;
    std::vector<LaidRow> laid = lay_out(rows, geometry, device);
    if (roll) {
        // Back from pixels to millimetres. With a top margin of 3 mm, 120 mm of rows give a page
        // of 127 mm, while 40 mm would give 47 and is raised to MIN_ROLL_MM. Only the height
        // changes here, so the rows laid out for the width stay valid.
        const double content_mm = content_height(laid, device) / device.logicalDpiY() * 25.4;
        if (!device.setPageLayout(page_layout(
                geometry, std::max(MIN_ROLL_MM, content_mm + 2 * geometry.top_margin_mm + 1))))
            return false;
    }

    // Painting starts only after the final page layout, as the first page takes the layout set
    // before begin().
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const double width = device.width();
    const double page_height = device.height();
    QPen pen(Qt::black);
    pen.setWidthF(mm_to_px(0.2, device));
    double y = 0.0;
    for (const LaidRow& row : laid) {
        const double needed = row.height + (row.rule_above ? rule_gap(device) : 0.0);
        // A row moves to the next sheet whole, together with its rule. The test on y keeps a row
        // taller than a sheet from leaving an empty one before it. A roll never breaks.
        if (!roll && y > 0.0 && y + needed > page_height) {
            device.newPage();
            y = 0.0;
        }
        if (row.rule_above) {
            const double mid = y + rule_gap(device) / 2;
            painter.setPen(pen);
            painter.drawLine(QPointF(0.0, mid), QPointF(width, mid));
            y += rule_gap(device);
        }
        for (size_t i = 0; i < row.cells.size(); ++i)
            row.cells[i]->draw(&painter, QPointF(row.x[i], y));
        y += row.height;
    }
    return painter.end();
}

bool write_receipt_pdf(const StoredReceipt& receipt, Paper paper, const QString& path) {
    QPdfWriter writer(path);
    // Set before print_receipt, which converts every millimetre through the device's resolution.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Velmora"));
    writer.setTitle(QStringLiteral("Fiş %1").arg(receipt.sale.id));
    return print_receipt(receipt, paper, writer);
}

Outcome print_with_dialog(QWidget* parent, const StoredReceipt& receipt) {
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintDialogs::exec(printer, parent, QStringLiteral("Fiş Yazdır")))
        return Outcome::Cancelled;
    // Read after the dialog, where the user may have changed printer or paper. It is the full
    // sheet width, margins included.
    const double width_mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter).width();
    return print_receipt(receipt, receipt_layout::paper_for_width(width_mm), printer)
               ? Outcome::Printed
               : Outcome::Failed;
}

void print_sale_receipt(QWidget* page, Session& session, qint64 sale_id) {
    // A workstation with a receipt printer prints there, without a dialog.
    if (device_printing::receipt_printer_configured()) {
        device_printing::send_sale_receipt(page, session, sale_id, ReceiptOccasion::Reprint);
        return;
    }
    std::optional<StoredReceipt> receipt;
    if (!run_db(page, session, {}, [&] { receipt = queries::load_receipt(session, sale_id); }))
        return;
    // The read itself succeeded, but there is no stored receipt for this sale.
    if (!receipt) {
        CustomMessageBox::show_warning(page, QStringLiteral("Uyarı"),
                                       QStringLiteral("Bu işlemin fişi bulunamadı."));
        return;
    }
    // The shop's details come from the settings at the time of printing, not from the stored
    // receipt.
    receipt->shop = shop_details_settings::load();
    // A cancelled dialog ends silently, like a successful print.
    if (print_with_dialog(page, *receipt) == Outcome::Failed)
        CustomMessageBox::show_error(page, QStringLiteral("Hata"),
                                     QStringLiteral("Fiş yazdırılamadı."));
}

} // namespace receipt_printer
