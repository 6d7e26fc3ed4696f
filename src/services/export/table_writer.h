#pragma once

#include "services/export/export_table.h"

#include <QString>
#include <memory>

// Writes tables one after the other into one file of its format. The file appears under its
// name only at commit(): until then everything goes to a temporary file beside it, so a
// cancelled or failed export leaves no file and keeps an older one of that name untouched.
//
//   begin_table(t); write_rows(chunk)...; end_table();  (for each table)  commit();
//
// Each call returns false once something failed; error() then says what, and nothing more is
// written. Dropping a writer without commit() removes its temporary file.
namespace exporting {

class TableWriter {
public:
    virtual ~TableWriter() = default;

    virtual bool begin_table(const Table& table) = 0;
    virtual bool write_rows(const QVector<Row>& rows) = 0;
    virtual bool end_table() = 0;
    // Finishes the file and moves it to its name.
    virtual bool commit() = 0;

    QString error() const { return error_; }

protected:
    bool fail(const QString& error) {
        if (error_.isEmpty()) error_ = error;
        return false;
    }
    bool failed() const { return !error_.isEmpty(); }

private:
    QString error_;
};

// A writer of `format` for the file at `path`, or nullptr with the reason in *error when the
// temporary file cannot be made there (a read-only folder, for example). `document_title`
// heads a PDF and names the file's metadata.
std::unique_ptr<TableWriter> make_writer(Format format, const QString& path,
                                         const QString& document_title, QString* error);

} // namespace exporting
