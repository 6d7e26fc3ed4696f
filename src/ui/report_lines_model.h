#pragma once

#include "models/report_records.h"

#include <QAbstractTableModel>
#include <QVector>

// The detail table of the sales or purchase tab: one row per sale item, kept as values, so a
// year of items fills in one reset and only the visible cells are ever formatted.
class ReportLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Sales, Purchase };
    explicit ReportLinesModel(Kind kind, QObject* parent = nullptr);

    void set_lines(QVector<ReportLine> lines);
    const QVector<ReportLine>& lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    enum class Column { Date, Weight, Product, Category, Quantity, Price, Profit, Total };
    Column column_at(int section) const;

    Kind kind_;
    QVector<ReportLine> lines_;
};
