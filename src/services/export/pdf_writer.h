#pragma once

#include "services/export/pending_file.h"
#include "services/export/table_writer.h"

#include <QFile>
#include <QFont>
#include <QVector>
#include <memory>

class QPainter;
class QPdfWriter;

// The tables as printed pages: A4 landscape, the document's title on the first page, each
// table under its title, its header row repeated at the top of every page it runs over, texts
// as on screen, a page number at the foot.
namespace exporting {

class PdfWriter : public TableWriter {
public:
    PdfWriter(const QString& path, const QString& document_title);
    ~PdfWriter() override;

    bool open(QString* error);
    bool begin_table(const Table& table) override;
    bool write_rows(const QVector<Row>& rows) override;
    bool end_table() override;
    bool commit() override;

private:
    void new_page();
    void draw_header(bool continued);
    void draw_footer();
    void draw_cells(const QStringList& texts, bool bold);
    bool need(double height);

    PendingFile pending_;
    QString document_title_;
    QFile file_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    QFont bold_;
    Table table_;
    QVector<double> x_;     // left edge of each column, device units
    QVector<double> width_; // width of each column
    double page_width_ = 0;
    double page_height_ = 0;
    double row_height_ = 0;
    double y_ = 0;
    int page_ = 1;
};

} // namespace exporting
