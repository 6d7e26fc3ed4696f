#pragma once

#include "models/report_records.h"
#include "ui/value_table_model.h"

#include <functional>
#include <optional>

// The detail table of the sales or purchase tab: one row per sale item. A report comes a page
// at a time: the first page with the report, each next one when the view scrolls to the end
// (canFetchMore/fetchMore), read by whoever the fetcher is, since the model reads nothing
// itself. The period's returns follow the last page.
class ReportLinesModel : public ValueTableModel<ReportLine> {
public:
    enum class Kind { Sales, Purchase };
    explicit ReportLinesModel(Kind kind, QObject* parent = nullptr);

    // Asked for the page after `after`; answers with append_page(generation, ...) or
    // page_failed(generation), at once or later.
    using Fetcher = std::function<void(const ReportPageKey& after, quint64 generation)>;
    void set_fetcher(Fetcher fetcher) { fetcher_ = std::move(fetcher); }

    // A new report: its first lines, where the next page starts (none: these are all) and the
    // lines shown after the last page. Answers to the requests of an earlier report are
    // ignored from now on.
    void set_report(QVector<ReportLine> first, const std::optional<ReportPageKey>& more,
                    QVector<ReportLine> tail = {});
    void append_page(quint64 generation, const ReportPage& page);
    // The page could not be read: no more are asked for until the next report.
    void page_failed(quint64 generation);
    // Every line of the report is in the model.
    bool complete() const { return !more_ && tail_.isEmpty(); }

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Selectable, so that a line's receipt can be printed again.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QStringList headers() const override;

private:
    enum class Column { Date, Weight, Product, Category, Quantity, Price, Profit, Total };
    Column column_at(int section) const;

    Kind kind_;
    Fetcher fetcher_;
    std::optional<ReportPageKey> more_;
    QVector<ReportLine> tail_;
    quint64 generation_ = 0;
    bool fetching_ = false;
    bool failed_ = false;
};
