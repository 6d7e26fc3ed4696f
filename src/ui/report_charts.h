#pragma once

#include "models/report_series.h"
#include "ui/report_charts_worker.h"

#include <QDate>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <optional>
#include <utility>

class QBoxLayout;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;

// The charts of the reports page: turnover and buy-back per day over the chosen period, and
// the fine gold of the worked pieces at the end of each day, over the period or over the stock
// comparison's dates while one is shown. Its figures come from one worker per request; the
// widget itself never touches the database. The charts are made at the first load() or
// apply(), so that a program whose charts are never opened makes none: once a chart view
// exists in the process, the counter page on a 1024×600 screen lays out a button one pixel
// below its minimum height.
class ReportCharts : public QWidget {
    Q_OBJECT
public:
    explicit ReportCharts(QWidget* parent = nullptr);
    // Waits for the workers still running, so none outlives the page's database.
    ~ReportCharts() override;

    // Reads the money per day over first..last and the stock over the same days, or over the
    // comparison's, for the shop.
    void load(const QDate& first, const QDate& last, int shop_id);
    // The stock comparison's two dates, in either order; nullopt when it was reset. Takes
    // effect with the next load().
    void set_comparison(const std::optional<std::pair<QDate, QDate>>& dates);
    const std::optional<std::pair<QDate, QDate>>& comparison() const { return comparison_; }

    // Draws the figures of one result (read without a comparison unless load() made it).
    void apply(const ChartData& data);

    // The parts a test or a benchmark drives and reads; views, series and axes are null
    // until the first load() or apply().
    QChartView* money_view() const { return money_view_; }
    QChartView* stock_view() const { return stock_view_; }
    QLineSeries* sales_series() const { return sales_; }
    QLineSeries* purchase_series() const { return purchases_; }
    QLineSeries* stock_series() const { return stock_; }
    QCategoryAxis* money_day_axis() const { return money_days_; }
    QCategoryAxis* money_value_axis() const { return money_values_; }
    QCategoryAxis* stock_day_axis() const { return stock_days_; }
    QCategoryAxis* stock_value_axis() const { return stock_values_; }
    QLabel* money_title() const { return money_title_; }
    QLabel* stock_title() const { return stock_title_; }
    QLabel* money_summary() const { return money_summary_; }
    QLabel* stock_summary() const { return stock_summary_; }
    ReportChartsWorker* worker() const { return worker_; }
    bool busy() const { return busy_; }
    // The figures last drawn.
    const ChartData& data() const { return data_; }

signals:
    // A result of the latest request has been drawn (or its error shown).
    void applied();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* build_panel(QLabel*& title, QWidget*& holder, QLabel*& summary);
    void arrange();
    // Sets the axes' labels for the plot sizes, when those call for other labels.
    void fit_axes();

    QChart* money_chart_ = nullptr;
    QChart* stock_chart_ = nullptr;
    QChartView* money_view_ = nullptr;
    QChartView* stock_view_ = nullptr;
    QLineSeries* sales_ = nullptr;
    QLineSeries* purchases_ = nullptr;
    QLineSeries* stock_ = nullptr;
    QCategoryAxis* money_days_ = nullptr;
    QCategoryAxis* money_values_ = nullptr;
    QCategoryAxis* stock_days_ = nullptr;
    QCategoryAxis* stock_values_ = nullptr;
    QWidget* money_holder_ = nullptr;
    QWidget* stock_holder_ = nullptr;
    QLabel* money_title_ = nullptr;
    QLabel* stock_title_ = nullptr;
    QLabel* money_summary_ = nullptr;
    QLabel* stock_summary_ = nullptr;
    QBoxLayout* panels_ = nullptr;
    // The value steps and day labels each chart's axes were last set for.
    std::pair<int, int> money_fit_;
    std::pair<int, int> stock_fit_;

    std::optional<std::pair<QDate, QDate>> comparison_;
    // The comparison the drawn stock figures were read for.
    std::optional<std::pair<QDate, QDate>> drawn_comparison_;
    ChartData data_;

    // The latest request's worker; results of older ones are ignored by their number.
    QPointer<ReportChartsWorker> worker_;
    quint64 request_ = 0;
    QVector<QPointer<ReportChartsWorker>> running_;
    bool busy_ = false;
};
