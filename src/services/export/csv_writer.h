#pragma once

#include "services/export/pending_file.h"
#include "services/export/table_writer.h"

#include <QFile>

// CSV as Turkish spreadsheet programs open it without an import dialog: UTF-8 with a byte
// order mark (without it Excel reads the file as ANSI and breaks "ş", "ğ", "İ"), ";" between
// fields since "," is the decimal mark, CRLF line ends, fields quoted per RFC 4180. Tables
// follow each other: their title on a line of its own, the header row, the rows, one empty
// line before the next table.
namespace exporting {

class CsvWriter : public TableWriter {
public:
    explicit CsvWriter(const QString& path);

    bool open(QString* error);
    bool begin_table(const Table& table) override;
    bool write_rows(const QVector<Row>& rows) override;
    bool end_table() override;
    bool commit() override;

private:
    void add_line(const QStringList& fields);
    bool flush();

    PendingFile pending_;
    QFile file_;
    Table table_;
    bool first_table_ = true;
    QByteArray buffer_;
};

} // namespace exporting
