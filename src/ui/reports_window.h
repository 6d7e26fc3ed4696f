#pragma once

#include "models/report_records.h"
#include "ui/reports_worker.h"

#include <QPoint>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class CoinTallyModel;
class QAbstractItemModel;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class ReportCharts;
class ReportExport;
class ReportLinesModel;
class Session;

// The reports page: sales, purchase and stock tabs whose figures come from one report worker
// per request. The page itself never touches the database.
class ReportsWindow : public QWidget {
    Q_OBJECT
public:
    // Works for the shop of its session; each worker is made with it.
    explicit ReportsWindow(Session& db_session, QWidget* parent = nullptr);
    // The same after naming the session's shop.
    ReportsWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);
    // Waits for the workers still running, so none outlives the page's database.
    ~ReportsWindow() override;

    void load_data();
    void apply_filter(const QString& period_text);
    void load_sales_data();
    void load_purchase_data();
    void load_stock_data(const std::optional<ReportsWorker::Range>& custom_range = std::nullopt);
    void run_stock_comparison();
    void reset_stock_view();
    void on_worker_finished(const ReportResult& result);

    static QFrame* create_kpi_card(const QString& title, const QString& value, const QString& icon);
    static void update_kpi_value(QFrame* card, const QString& new_value);
    static QFrame* create_stock_card(const QString& title, const QString& value,
                                     const QString& subtext);
    // `raw` is the line under the value (the raw grams beside the fine gold); `comparison` the
    // lines of both dates' figures, shown only when given.
    static void update_stock_card(QFrame* card, const QString& value, double percent_change,
                                  const QStringList& sarrafiye_lines, const QString& raw = {},
                                  const QStringList& comparison = {});
    static QStringList generate_sarrafiye_lines_ui(const CoinCounts& curr_map,
                                                   const CoinCounts& prev_map);

    int current_shop_id() const;

    // The clock of every reports page: "today" of the periods and the stock report's "now".
    // The system clock unless a test sets another, for the whole process until set_clock({}).
    static void set_clock(std::function<QDateTime()> clock);
    static QDateTime now();

    // The parts a test or a benchmark drives and reads.
    QComboBox* cmb_period() const { return cmb_period_; }
    QDateEdit* date_start() const { return date_start_; }
    QDateEdit* date_end() const { return date_end_; }
    QDateEdit* stock_date_start() const { return stock_date_start_; }
    QDateEdit* stock_date_end() const { return stock_date_end_; }
    QPushButton* btn_fetch() const { return btn_fetch_; }
    QPushButton* btn_refresh() const { return btn_refresh_; }
    QPushButton* btn_compare() const { return btn_compare_; }
    QPushButton* btn_reset() const { return btn_reset_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableView* table_sales() const { return table_sales_; }
    QTableView* table_sales_summary() const { return table_sales_summary_; }
    QTableView* table_purchases() const { return table_purchases_; }
    QTableView* table_purchase_summary() const { return table_purchase_summary_; }
    ReportLinesModel* sales_model() const { return sales_model_; }
    ReportLinesModel* purchase_model() const { return purchase_model_; }
    CoinTallyModel* sales_tally_model() const { return sales_tally_; }
    CoinTallyModel* purchase_tally_model() const { return purchase_tally_; }
    const QVector<QFrame*>& sales_cards() const { return sales_cards_; }
    const QVector<QFrame*>& purchase_cards() const { return purchase_cards_; } // 4th: placeholder
    const QVector<QFrame*>& stock_cards() const { return stock_cards_; }
    ReportsWorker* worker() const { return worker_; }
    // The "Grafikler" tab.
    ReportCharts* charts() const { return charts_; }
    // "🧾 FİŞ YAZDIR" under the sales or purchase details: the selected line's receipt.
    QPushButton* reprint_button(bool sales) const {
        return sales ? btn_reprint_sales_ : btn_reprint_purchases_;
    }
    // "↩️ İADE ET" under the sales or purchase details (admin only): returns part or all of
    // the selected line's transaction. Null for any other role.
    QPushButton* return_button(bool sales) const {
        return sales ? btn_return_sales_ : btn_return_purchases_;
    }
    // "Toplam Gram: 12.50 gr · Has: 11.45 gr" under the cards: the worked pieces' grams.
    QLabel* gram_label(bool sales) const { return sales ? lbl_grams_sales_ : lbl_grams_purchases_; }
    // The returns of the period under the details: their count and total (admin only).
    QLabel* returns_label(bool sales) const {
        return sales ? lbl_returns_sales_ : lbl_returns_purchases_;
    }
    // Row and column of a card in its grid, or (-1, -1).
    QPoint card_cell(const QFrame* card) const;
    bool busy() const { return busy_; }
    // "📤 Dışa Aktar" of a tab, and the exports it starts.
    QPushButton* export_button(ReportType type) const;
    ReportExport* exporter() const { return exporter_; }
    // The comparison the stock tab last asked for; nothing for the standard report.
    const std::optional<ReportsWorker::Range>& stock_range() const { return stock_range_; }

signals:
    // A result of the latest request has been applied (or its error shown).
    void report_applied(ReportType type);
    // A further page of the sales or purchase lines has been added (or its error shown).
    void lines_page_applied(ReportType type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_filter_bar();
    QWidget* build_lines_tab(bool sales);
    QWidget* build_stock_tab();
    QTableView* make_table(QAbstractItemModel* model, bool summary);
    QPushButton* build_reprint_button(QTableView* detail, ReportLinesModel* model);
    QWidget* build_return_bar(QTableView* detail, ReportLinesModel* model, bool sales);
    void return_line(const ReportLine& line);
    void show_returns(bool sales, const ReportTotals& returns);
    void fetch_lines_page(bool sales, const ReportPageKey& after, quint64 generation);
    void start_worker(ReportsWorker* w);
    void apply_lines(const ReportResult& result);
    void apply_stock(const StockReport& stock);
    void layout_cards();
    static void place_cards(QGridLayout* grid, const QVector<QFrame*>& cards, int columns);

    // Only a receipt is read on it; the workers take their own, for its shop.
    Session& db_session_;

    QComboBox* cmb_period_ = nullptr;
    QDateEdit* date_start_ = nullptr;
    QDateEdit* date_end_ = nullptr;
    QDateEdit* stock_date_start_ = nullptr;
    QDateEdit* stock_date_end_ = nullptr;
    QPushButton* btn_fetch_ = nullptr;
    QPushButton* btn_refresh_ = nullptr;
    QPushButton* btn_compare_ = nullptr;
    QPushButton* btn_reset_ = nullptr;
    QPushButton* btn_reprint_sales_ = nullptr;
    QPushButton* btn_reprint_purchases_ = nullptr;
    QPushButton* btn_return_sales_ = nullptr;
    QPushButton* btn_return_purchases_ = nullptr;
    QLabel* lbl_returns_sales_ = nullptr;
    QLabel* lbl_returns_purchases_ = nullptr;
    QLabel* lbl_grams_sales_ = nullptr;
    QLabel* lbl_grams_purchases_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ReportCharts* charts_ = nullptr;
    QTableView* table_sales_ = nullptr;
    QTableView* table_sales_summary_ = nullptr;
    QTableView* table_purchases_ = nullptr;
    QTableView* table_purchase_summary_ = nullptr;
    ReportLinesModel* sales_model_ = nullptr;
    ReportLinesModel* purchase_model_ = nullptr;
    CoinTallyModel* sales_tally_ = nullptr;
    CoinTallyModel* purchase_tally_ = nullptr;
    QVector<QFrame*> sales_cards_;
    QVector<QFrame*> purchase_cards_;
    QVector<QFrame*> stock_cards_;
    QGridLayout* sales_grid_ = nullptr;
    QGridLayout* purchase_grid_ = nullptr;
    QGridLayout* stock_grid_ = nullptr;
    int figure_columns_ = 0;
    int stock_columns_ = 0;

    // The latest request's worker; results of older ones are ignored by their number.
    QPointer<ReportsWorker> worker_;
    quint64 request_ = 0;
    QVector<QPointer<QThread>> running_;
    // The period of the report each detail table shows, for the pages that follow.
    ReportsWorker::Range sales_period_;
    ReportsWorker::Range purchase_period_;
    bool busy_ = false;
    ReportExport* exporter_ = nullptr;
    QPushButton* btn_export_sales_ = nullptr;
    QPushButton* btn_export_purchases_ = nullptr;
    QPushButton* btn_export_stock_ = nullptr;
    std::optional<ReportsWorker::Range> stock_range_;
};
