#include "services/export/xlsx_writer.h"

#include "services/export/cell_text.h"

#include <QDate>
#include <QDateTime>
#include <xlsxwriter.h>

namespace exporting {

namespace {

// Excel counts days from 30 December 1899 (its 1900 leap-year quirk folded in).
double excel_serial(const QDateTime& when) {
    static const QDate EPOCH(1899, 12, 30);
    return double(EPOCH.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

// Widths of a column, in characters: enough for the texts seen, within bounds that keep a
// sheet readable when one cell is very long.
constexpr int MIN_WIDTH = 6;
constexpr int MAX_WIDTH = 60;

int width_of(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::DateTime:
        return 19; // "dd.mm.yyyy hh:mm:ss"
    case ColumnKind::Money:
        return 14;
    case ColumnKind::Number2:
    case ColumnKind::Number3:
        return 11;
    case ColumnKind::Integer:
        return 8;
    case ColumnKind::Text:
        break;
    }
    return MIN_WIDTH;
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path) : pending_(path) {}

XlsxWriter::~XlsxWriter() {
    // An unfinished workbook is closed only to free it; its file is the pending one, removed.
    if (book_) workbook_close(book_);
}

bool XlsxWriter::check(int code, const char* what) {
    if (code == LXW_NO_ERROR) return true;
    return fail(
        QStringLiteral("Excel dosyası yazılamadı (%1): %2")
            .arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(lxw_error(code)))));
}

bool XlsxWriter::open(QString* error) {
    if (!pending_.create(error)) return false;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = pending_.temp_path().toUtf8();
    book_ = workbook_new_opt(path.constData(), &options);
    if (!book_) {
        *error = QStringLiteral("Excel dosyası açılamadı: ") + pending_.temp_path();
        return false;
    }
    header_ = workbook_add_format(book_);
    format_set_bold(header_);
    format_set_bottom(header_, LXW_BORDER_THIN);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "dd.mm.yyyy hh:mm:ss");
    money_ = workbook_add_format(book_);
    format_set_num_format(money_, "#,##0.00");
    number2_ = workbook_add_format(book_);
    format_set_num_format(number2_, "0.00");
    number3_ = workbook_add_format(book_);
    format_set_num_format(number3_, "0.000");
    integer_ = workbook_add_format(book_);
    format_set_num_format(integer_, "0");
    return true;
}

QString XlsxWriter::sheet_name(const QString& title) {
    // Excel refuses these characters and names past 31 characters; names are unique.
    QString base = title;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        base.replace(c, QLatin1Char(' '));
    base = base.trimmed().left(31);
    if (base.isEmpty()) base = QStringLiteral("Tablo");
    QString name = base;
    for (int n = 2; sheet_names_.contains(name.toLower()); ++n) {
        const QString tail = QStringLiteral(" (%1)").arg(n);
        name = base.left(31 - tail.size()) + tail;
    }
    sheet_names_.insert(name.toLower());
    return name;
}

bool XlsxWriter::begin_table(const Table& table) {
    if (failed()) return false;
    table_ = table;
    const QByteArray name = sheet_name(table.title).toUtf8();
    sheet_ = workbook_add_worksheet(book_, name.constData());
    if (!sheet_) return fail(QStringLiteral("Excel sayfası eklenemedi: ") + table.title);
    widths_.clear();
    for (lxw_col_t c = 0; c < lxw_col_t(table.columns.size()); ++c) {
        const Column& col = table.columns[c];
        widths_ << std::max(width_of(col.kind), int(col.title.size()) + 2);
        const QByteArray title = col.title.toUtf8();
        if (!check(worksheet_write_string(sheet_, 0, c, title.constData(), header_), "başlık"))
            return false;
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    row_ = 1;
    return true;
}

bool XlsxWriter::write_rows(const QVector<Row>& rows) {
    if (failed()) return false;
    const qsizetype columns = table_.columns.size();
    for (const Row& row : rows) {
        for (qsizetype i = 0; i < columns && i < row.size(); ++i) {
            const QVariant& v = row[i];
            if (v.isNull()) continue;
            const auto c = lxw_col_t(i);
            const ColumnKind kind = table_.columns[i].kind;
            lxw_error e = LXW_NO_ERROR;
            switch (kind) {
            case ColumnKind::Text: {
                const QString text = v.toString();
                if (text.isEmpty()) continue;
                widths_[i] = std::max(widths_[i], std::min(MAX_WIDTH, int(text.size()) + 2));
                const QByteArray utf8 = text.toUtf8();
                e = worksheet_write_string(sheet_, row_, c, utf8.constData(), nullptr);
                break;
            }
            case ColumnKind::DateTime:
                e = worksheet_write_number(sheet_, row_, c, excel_serial(v.toDateTime()), date_);
                break;
            case ColumnKind::Integer:
                e = worksheet_write_number(sheet_, row_, c, double(v.toLongLong()), integer_);
                break;
            case ColumnKind::Money:
            case ColumnKind::Number2:
            case ColumnKind::Number3: {
                lxw_format* f = is_whole_number(v)            ? integer_
                                : kind == ColumnKind::Money   ? money_
                                : kind == ColumnKind::Number3 ? number3_
                                                              : number2_;
                e = worksheet_write_number(sheet_, row_, c, v.toDouble(), f);
                break;
            }
            }
            if (!check(e, "hücre")) return false;
        }
        ++row_;
    }
    return true;
}

bool XlsxWriter::end_table() {
    if (failed()) return false;
    for (lxw_col_t c = 0; c < lxw_col_t(widths_.size()); ++c)
        if (!check(worksheet_set_column(sheet_, c, c, widths_[c], nullptr), "sütun")) return false;
    return true;
}

bool XlsxWriter::commit() {
    if (failed()) return false;
    lxw_workbook* book = book_;
    book_ = nullptr;
    if (!check(workbook_close(book), "kapatma")) return false;
    QString error;
    if (!pending_.commit(&error)) return fail(error);
    return true;
}

} // namespace exporting
