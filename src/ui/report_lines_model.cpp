#include "ui/report_lines_model.h"

#include "domain/amount_format.h"
#include "domain/report_view.h"

namespace {

const QVector<QString>& sales_headers() {
    static const QVector<QString> h = {QStringLiteral("Tarih"), QStringLiteral("Gr"),
                                       QStringLiteral("Ürün"),  QStringLiteral("Kat."),
                                       QStringLiteral("Adet"),  QStringLiteral("Fiyat"),
                                       QStringLiteral("Kar"),   QStringLiteral("Toplam")};
    return h;
}

const QVector<QString>& purchase_headers() {
    static const QVector<QString> h = {QStringLiteral("Tarih"), QStringLiteral("Gr"),
                                       QStringLiteral("Ürün"),  QStringLiteral("Kat."),
                                       QStringLiteral("Adet"),  QStringLiteral("Toplam")};
    return h;
}

} // namespace

ReportLinesModel::ReportLinesModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

void ReportLinesModel::set_lines(QVector<ReportLine> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int ReportLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int ReportLinesModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int((kind_ == Kind::Sales ? sales_headers() : purchase_headers()).size());
}

ReportLinesModel::Column ReportLinesModel::column_at(int section) const {
    if (kind_ == Kind::Purchase && section == 5) return Column::Total;
    return Column(section);
}

QVariant ReportLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size()) return {};
    const ReportLine& l = lines_[index.row()];
    const Column c = column_at(index.column());
    if (role == Qt::TextAlignmentRole && c == Column::Quantity) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (c) {
    case Column::Date:
        return report_view::date_cell(l.date);
    case Column::Weight:
        return report_view::weight_cell(l);
    case Column::Product:
        return l.product_name;
    case Column::Category:
        return l.category;
    case Column::Quantity:
        return QString::number(l.quantity);
    case Column::Price:
        return format_tl(l.price);
    case Column::Profit:
        return report_view::profit_cell(l);
    case Column::Total:
        return format_tl(report_view::line_total(l));
    }
    return {};
}

QVariant ReportLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const auto& h = kind_ == Kind::Sales ? sales_headers() : purchase_headers();
    return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
}

Qt::ItemFlags ReportLinesModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
