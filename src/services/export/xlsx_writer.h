#pragma once

#include "services/export/pending_file.h"
#include "services/export/table_writer.h"

#include <QSet>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook with one sheet per table: a bold, frozen header row, numbers and money as
// numbers, dates as dates (an Excel date with a date format), column widths from the texts.
// Rows go straight to the sheet (libxlsxwriter's constant-memory mode), so a large table
// costs no more memory than a small one.
namespace exporting {

class XlsxWriter : public TableWriter {
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter() override;

    bool open(QString* error);
    bool begin_table(const Table& table) override;
    bool write_rows(const QVector<Row>& rows) override;
    bool end_table() override;
    bool commit() override;

private:
    bool check(int code, const char* what);
    QString sheet_name(const QString& title);

    PendingFile pending_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    Table table_;
    quint32 row_ = 0;
    QVector<int> widths_; // in characters, per column
    QSet<QString> sheet_names_;
    lxw_format* header_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* money_ = nullptr;
    lxw_format* number2_ = nullptr;
    lxw_format* number3_ = nullptr;
    lxw_format* integer_ = nullptr;
};

} // namespace exporting
