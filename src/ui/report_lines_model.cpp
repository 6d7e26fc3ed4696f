/*
 * Shows report lines as their pages arrive and holds the closing lines in tail_ until the last
 * page is in. fetchMore() asks the fetcher for the page after more_, and the answer comes back
 * through append_page() or page_failed() with the generation it was asked under. set_report()
 * starts a new generation, so late answers to an earlier report no longer match.
 */
#include "ui/report_lines_model.h"

#include "domain/amount_format.h"
#include "domain/report_view.h"

ReportLinesModel::ReportLinesModel(Kind kind, QObject* parent)
    : ValueTableModel<ReportLine>(parent), kind_(kind) {}

void ReportLinesModel::set_report(QVector<ReportLine> first,
                                  const std::optional<ReportPageKey>& more,
                                  QVector<ReportLine> tail) {
    ++generation_;
    fetching_ = false;
    failed_ = false;
    more_ = more;
    // With no further page the tail joins the first lines right away, since no append_page() will
    // come to add it.
    if (!more_) {
        first += tail;
        tail.clear();
    }
    tail_ = std::move(tail);
    set_rows(std::move(first));
}

void ReportLinesModel::append_page(quint64 generation, const ReportPage& page) {
    // The first answer clears fetching_, so a repeated one is dropped and cannot add its lines
    // twice.
    if (generation != generation_ || !fetching_) return;
    fetching_ = false;
    more_ = page.next;
    QVector<ReportLine> lines = page.lines;
    if (!more_) {
        lines += tail_;
        tail_.clear();
    }
    append_rows(lines);
}

void ReportLinesModel::page_failed(quint64 generation) {
    if (generation != generation_) return;
    fetching_ = false;
    failed_ = true;
}

bool ReportLinesModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && more_ && fetcher_ && !fetching_ && !failed_;
}

void ReportLinesModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Set before the call because the fetcher may answer inside it: append_page() would otherwise
    // drop that answer, and fetching_ would then stay true with nothing left to clear it.
    fetching_ = true;
    fetcher_(*more_, generation_);
}

QStringList ReportLinesModel::headers() const {
    if (kind_ == Kind::Purchase)
        return {QStringLiteral("Tarih"), QStringLiteral("Gr"),   QStringLiteral("Ürün"),
                QStringLiteral("Kat."),  QStringLiteral("Adet"), QStringLiteral("Toplam")};
    return {QStringLiteral("Tarih"), QStringLiteral("Gr"),    QStringLiteral("Ürün"),
            QStringLiteral("Kat."),  QStringLiteral("Adet"),  QStringLiteral("Fiyat"),
            QStringLiteral("Kar"),   QStringLiteral("Toplam")};
}

ReportLinesModel::Column ReportLinesModel::column_at(int section) const {
    // Purchases show no price or profit, so their section 5 is the total, while sections 0 to 4
    // match the enum. For sales, section 5 is Price and 7 is Total.
    if (kind_ == Kind::Purchase && section == 5) return Column::Total;
    return Column(section);
}

QVariant ReportLinesModel::data(const QModelIndex& index, int role) const {
    const ReportLine* l = row_at(index);
    if (!l) return {};
    const Column c = column_at(index.column());
    if (role == Qt::TextAlignmentRole && c == Column::Quantity) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (c) {
    case Column::Date:
        return report_view::date_cell(l->date);
    case Column::Weight:
        return report_view::weight_cell(*l);
    case Column::Product:
        // A return's line stands among the period's lines under its own label.
        return l->is_return ? QStringLiteral("↩️ İADE: ") + l->product_name : l->product_name;
    case Column::Category:
        return l->category;
    case Column::Quantity:
        return QString::number(l->quantity);
    case Column::Price:
        return format_tl(l->price);
    case Column::Profit:
        return report_view::profit_cell(*l);
    case Column::Total:
        return format_tl(report_view::line_total(*l));
    }
    return {};
}

Qt::ItemFlags ReportLinesModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags f = ValueTableModel<ReportLine>::flags(index);
    return index.isValid() ? f | Qt::ItemIsSelectable : f;
}
