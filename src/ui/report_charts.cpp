#include "ui/report_charts.h"

#include "domain/chart_scale.h"
#include "domain/report_view.h"
#include "ui/custom_message_box.h"
#include "ui/report_charts_worker.h"

#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <tuple>

namespace {

const QColor SALES_COLOUR(0xD4, 0xAF, 0x37);    // the page's gold
const QColor PURCHASE_COLOUR(0x2E, 0x86, 0xC1); // blue beside it
const QColor STOCK_COLOUR(0x8E, 0x6C, 0x1A);    // a darker gold for fine gold
constexpr int SIDE_BY_SIDE_FROM = 600;          // width from which the charts share a row
constexpr int DOTS_UP_TO = 31;                  // days for which each day's point is drawn

const QString MONEY_TITLE = QStringLiteral("📈 Günlük Ciro ve Bozma");
const QString STOCK_TITLE = QStringLiteral("⚖️ Has Stok (Gün Sonu)");

// The place of a chart, there before the chart is made and asking for no more than its
// minimum, whatever the chart inside prefers: the page sits in a scroll area that grows it to
// the height its parts prefer, and a chart view's preference of a tall square would push the
// page below the screen's edge.
class ChartHolder : public QWidget {
public:
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSizeHint() const override { return minimumSize(); }
};

QLineSeries* line(const QString& name, const QColor& colour) {
    auto* s = new QLineSeries;
    s->setName(name);
    QPen pen(colour);
    pen.setWidthF(2.0);
    s->setPen(pen);
    s->setColor(colour);
    return s;
}

QCategoryAxis* axis() {
    auto* a = new QCategoryAxis;
    a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    a->setGridLineColor(QColor(0xEE, 0xEE, 0xEE));
    a->setLinePenColor(QColor(0xCC, 0xCC, 0xCC));
    a->setLabelsColor(QColor(0x55, 0x55, 0x55));
    QFont f = a->labelsFont();
    f.setPixelSize(11);
    a->setLabelsFont(f);
    return a;
}

QChart* chart(QCategoryAxis* days, QCategoryAxis* values, const QVector<QLineSeries*>& lines) {
    auto* c = new QChart;
    // Drawn at once: an animation would show a half-drawn chart in every grab and print.
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(4, 4, 8, 4));
    c->legend()->setAlignment(Qt::AlignBottom);
    c->legend()->setVisible(lines.size() > 1);
    c->addAxis(days, Qt::AlignBottom);
    c->addAxis(values, Qt::AlignLeft);
    for (QLineSeries* l : lines) {
        c->addSeries(l);
        l->attachAxis(days);
        l->attachAxis(values);
    }
    return c;
}

// Labels at the given values. The first value is the axis' start and carries a label only as
// the end of a category, hence the sliver before it.
void set_ticks(QCategoryAxis* a, const QVector<chart_scale::Tick>& ticks, double min, double max) {
    for (const QString& label : a->categoriesLabels())
        a->remove(label);
    const double first = ticks.isEmpty() ? min : ticks.first().value;
    a->setStartValue(first - (max - min) * 1e-6);
    for (const chart_scale::Tick& t : ticks)
        a->append(t.label, t.value);
    a->setRange(min, max);
}

QList<QPointF> points_of(const QVector<double>& values) {
    QList<QPointF> out;
    out.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append(QPointF(double(i), values[i]));
    return out;
}

// Labels along an axis as many as fit: Qt Charts shortens a value label to "..." once its
// share of the axis height is below a line of text, and lets day labels run into each other.
int value_steps(const QRectF& plot) {
    return std::clamp(int(plot.height() / 20.0) - 3, 1, 5);
}
int day_labels(const QRectF& plot) {
    return std::clamp(int(plot.width() / 55.0), 2, 8);
}

void set_day_axis(QCategoryAxis* a, const QDate& first, qsizetype days, int labels) {
    // Half a day of room on both sides, so that the first and last points are not on the edge.
    set_ticks(a, chart_scale::day_ticks(first, int(days), labels), -0.5,
              std::max<double>(days, 1) - 0.5);
}

void set_value_axis(QCategoryAxis* a, const QVector<const QVector<double>*>& lists,
                    chart_scale::Unit unit, bool from_zero, int steps) {
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (const QVector<double>* list : lists)
        for (double v : *list) {
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    const QVector<chart_scale::Tick> ticks =
        chart_scale::value_ticks(lo, hi, unit, from_zero, steps);
    set_ticks(a, ticks, ticks.first().value, ticks.last().value);
}

// A hovered point shows its day and value.
void tooltips(QLineSeries* series, const QDate* first, chart_scale::Unit unit) {
    QObject::connect(series, &QLineSeries::hovered, series,
                     [first, unit](const QPointF& point, bool state) {
                         if (!state) {
                             QToolTip::hideText();
                             return;
                         }
                         const int day = int(std::lround(point.x()));
                         QToolTip::showText(QCursor::pos(),
                                            chart_scale::point_text(*first, day, point.y(), unit));
                     });
}

} // namespace

ReportCharts::ReportCharts(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panels_ = new QBoxLayout(QBoxLayout::TopToBottom);
    panels_->setSpacing(12);
    panels_->addWidget(build_panel(money_title_, money_holder_, money_summary_), 1);
    panels_->addWidget(build_panel(stock_title_, stock_holder_, stock_summary_), 1);
    layout->addLayout(panels_, 1);
    money_title_->setText(MONEY_TITLE);
    stock_title_->setText(STOCK_TITLE);
    money_summary_->setText(chart_scale::money_summary({}, {}));
    stock_summary_->setText(chart_scale::stock_summary({}, {}));
}

void ReportCharts::build() {
    if (money_chart_) return;
    sales_ = line(QStringLiteral("Ciro (Satış)"), SALES_COLOUR);
    purchases_ = line(QStringLiteral("Bozma (Alış)"), PURCHASE_COLOUR);
    stock_ = line(QStringLiteral("Has Stok"), STOCK_COLOUR);
    money_days_ = axis();
    money_values_ = axis();
    stock_days_ = axis();
    stock_values_ = axis();
    money_chart_ = chart(money_days_, money_values_, {sales_, purchases_});
    stock_chart_ = chart(stock_days_, stock_values_, {stock_});
    for (auto [holder, view, c] : {std::tuple{money_holder_, &money_view_, money_chart_},
                                   std::tuple{stock_holder_, &stock_view_, stock_chart_}}) {
        *view = new QChartView(c);
        (*view)->setRenderHint(QPainter::Antialiasing);
        (*view)->setFrameShape(QFrame::NoFrame);
        holder->layout()->addWidget(*view);
    }
    tooltips(sales_, &data_.money.first, chart_scale::Unit::Money);
    tooltips(purchases_, &data_.money.first, chart_scale::Unit::Money);
    tooltips(stock_, &data_.stock.first, chart_scale::Unit::Grams);
    // The labels that fit follow the plot's size; a changed label width changes the plot's
    // width only, so this settles after one more pass.
    for (QChart* c : {money_chart_, stock_chart_})
        connect(c, &QChart::plotAreaChanged, this, &ReportCharts::fit_axes);
    apply(ChartData{});
}

ReportCharts::~ReportCharts() {
    for (const QPointer<ReportChartsWorker>& w : running_)
        if (w) w->wait();
}

QWidget* ReportCharts::build_panel(QLabel*& title, QWidget*& holder, QLabel*& summary) {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title = new QLabel;
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #333; "
                                        "padding-top: 3px;"));
    holder = new ChartHolder;
    auto* fill = new QVBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    // Small enough that the page still fits a 1024×600 screen with both charts.
    holder->setMinimumSize(240, 150);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    summary = new QLabel;
    summary->setStyleSheet(QStringLiteral("font-size: 12px; color: #555;"));
    // Two charts share a row from a narrow page on: long lines wrap rather than widen it.
    title->setWordWrap(true);
    summary->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(holder, 1);
    column->addWidget(summary);
    return panel;
}

void ReportCharts::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ReportCharts::arrange() {
    const auto direction =
        width() >= SIDE_BY_SIDE_FROM ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (panels_->direction() != direction) panels_->setDirection(direction);
}

void ReportCharts::set_comparison(const std::optional<std::pair<QDate, QDate>>& dates) {
    comparison_ = dates;
    if (comparison_ && comparison_->second < comparison_->first)
        std::swap(comparison_->first, comparison_->second);
}

void ReportCharts::load(const QDate& first, const QDate& last, int shop_id) {
    build();
    const QDate stock_first = comparison_ ? comparison_->first : first;
    const QDate stock_last = comparison_ ? comparison_->second : last;
    auto* w = new ReportChartsWorker(first, last, stock_first, stock_last, shop_id);
    // A newer request makes every older worker's result stale; they finish on their own.
    const quint64 request = ++request_;
    connect(w, &ReportChartsWorker::finished, this,
            [this, request, compared = comparison_](const ChartData& data) {
                if (request != request_) return;
                drawn_comparison_ = compared;
                busy_ = false;
                unsetCursor();
                if (!data.error.isEmpty())
                    CustomMessageBox::show_error(this, QStringLiteral("Rapor Hatası"),
                                                 QStringLiteral("Veri çekilirken hata oluştu:\n") +
                                                     data.error);
                else
                    apply(data);
                emit applied();
            });
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    running_.removeAll(nullptr);
    running_.push_back(w);
    worker_ = w;
    busy_ = true;
    setCursor(Qt::BusyCursor);
    w->start();
}

void ReportCharts::apply(const ChartData& data) {
    build();
    data_ = data;
    const MoneyByDay& money = data_.money;
    const StockByDay& stock = data_.stock;

    sales_->replace(points_of(money.sales));
    purchases_->replace(points_of(money.purchases));
    const bool money_dots = money.sales.size() <= DOTS_UP_TO;
    sales_->setPointsVisible(money_dots);
    purchases_->setPointsVisible(money_dots);
    money_summary_->setText(chart_scale::money_summary(money.sales, money.purchases));

    stock_->replace(points_of(stock.has_grams));
    stock_->setPointsVisible(stock.has_grams.size() <= DOTS_UP_TO);
    stock_summary_->setText(chart_scale::stock_summary(stock.first, stock.has_grams));
    stock_title_->setText(
        drawn_comparison_
            ? STOCK_TITLE + QStringLiteral(" · ") +
                  report_view::comparison_title(report_view::day_start(drawn_comparison_->first),
                                                report_view::day_end(drawn_comparison_->second))
            : STOCK_TITLE);
    money_fit_ = stock_fit_ = {};
    fit_axes();
}

void ReportCharts::fit_axes() {
    const auto fit_of = [](const QChart* c) {
        return std::pair{value_steps(c->plotArea()), day_labels(c->plotArea())};
    };
    if (const auto fit = fit_of(money_chart_); fit != money_fit_) {
        money_fit_ = fit;
        const MoneyByDay& money = data_.money;
        set_day_axis(money_days_, money.first, money.sales.size(), fit.second);
        set_value_axis(money_values_, {&money.sales, &money.purchases}, chart_scale::Unit::Money,
                       true, fit.first);
    }
    if (const auto fit = fit_of(stock_chart_); fit != stock_fit_) {
        stock_fit_ = fit;
        const StockByDay& stock = data_.stock;
        set_day_axis(stock_days_, stock.first, stock.has_grams.size(), fit.second);
        // The stock moves little against its size: from 0 its changes would be a flat line.
        set_value_axis(stock_values_, {&stock.has_grams}, chart_scale::Unit::Grams, false,
                       fit.first);
    }
}
