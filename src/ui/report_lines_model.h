#pragma once

#include "models/report_records.h"
#include "ui/value_table_model.h"

// The detail table of the sales or purchase tab: one row per sale item.
class ReportLinesModel : public ValueTableModel<ReportLine> {
public:
    enum class Kind { Sales, Purchase };
    explicit ReportLinesModel(Kind kind, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Selectable, so that a line's receipt can be printed again.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QStringList headers() const override;

private:
    enum class Column { Date, Weight, Product, Category, Quantity, Price, Profit, Total };
    Column column_at(int section) const;

    Kind kind_;
};
