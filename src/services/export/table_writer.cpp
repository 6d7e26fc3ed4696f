#include "services/export/table_writer.h"

#include "services/export/csv_writer.h"
#include "services/export/pdf_writer.h"
#include "services/export/xlsx_writer.h"

namespace exporting {

std::unique_ptr<TableWriter> make_writer(Format format, const QString& path,
                                         const QString& document_title, QString* error) {
    switch (format) {
    case Format::Csv: {
        auto w = std::make_unique<CsvWriter>(path);
        if (!w->open(error)) return nullptr;
        return w;
    }
    case Format::Xlsx: {
        auto w = std::make_unique<XlsxWriter>(path);
        if (!w->open(error)) return nullptr;
        return w;
    }
    case Format::Pdf:
        break;
    }
    auto w = std::make_unique<PdfWriter>(path, document_title);
    if (!w->open(error)) return nullptr;
    return w;
}

} // namespace exporting
