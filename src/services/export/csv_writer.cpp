#include "services/export/csv_writer.h"

#include "services/export/cell_text.h"

#include <QStringList>

namespace exporting {

namespace {
// Written in pieces of about this size: one system call per piece, not per row.
constexpr qsizetype FLUSH_BYTES = 1 << 16;
} // namespace

CsvWriter::CsvWriter(const QString& path) : pending_(path) {}

bool CsvWriter::open(QString* error) {
    if (!pending_.create(error)) return false;
    file_.setFileName(pending_.temp_path());
    // Unbuffered: the rows come in large pieces already, and a failed write says why.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = file_.errorString();
        return false;
    }
    buffer_ = QByteArrayLiteral("\xEF\xBB\xBF");
    return true;
}

void CsvWriter::add_line(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += QLatin1Char(';');
        line += csv_field(fields[i]);
    }
    buffer_ += line.toUtf8();
    buffer_ += "\r\n";
}

bool CsvWriter::flush() {
    if (buffer_.isEmpty()) return true;
    if (file_.write(buffer_) != buffer_.size())
        // A short write sets no error of its own: the disk took only part of it.
        return fail(QStringLiteral("CSV dosyası yazılamadı: ") +
                    (file_.error() != QFileDevice::NoError
                         ? file_.errorString()
                         : QStringLiteral("yazma yarıda kaldı (disk dolu olabilir)")));
    buffer_.clear();
    return true;
}

bool CsvWriter::begin_table(const Table& table) {
    if (failed()) return false;
    table_ = table;
    if (!first_table_) buffer_ += "\r\n";
    first_table_ = false;
    add_line({table.title});
    QStringList header;
    for (const Column& c : table.columns)
        header << c.title;
    add_line(header);
    return true;
}

bool CsvWriter::write_rows(const QVector<Row>& rows) {
    if (failed()) return false;
    QStringList fields;
    for (const Row& row : rows) {
        fields.clear();
        for (qsizetype c = 0; c < table_.columns.size(); ++c)
            fields << csv_cell(row.value(c), table_.columns[c].kind);
        add_line(fields);
        if (buffer_.size() >= FLUSH_BYTES && !flush()) return false;
    }
    return true;
}

bool CsvWriter::end_table() {
    return !failed() && flush();
}

bool CsvWriter::commit() {
    if (failed() || !flush()) return false;
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        return fail(QStringLiteral("CSV dosyası yazılamadı: ") + file_.errorString());
    QString error;
    if (!pending_.commit(&error)) return fail(error);
    return true;
}

} // namespace exporting
