#pragma once

#include "domain/counter_layout.h"
#include "domain/keypad.h"
#include "domain/manual_product_record.h"
#include "models/product.h"
#include "models/rates_record.h"
#include "models/sale.h"
#include "ui/cart_model.h"
#include "ui/counter_job.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QShortcut;
class QVBoxLayout;
class CheckoutPartyBar;
class CustomerPickerDialog;
struct CheckoutSnapshot;
class ScalePort;
class Session;
struct CounterOutcome;

// The counter page: sale and purchase ("bozma") modes, a cart priced from the live rates,
// item entry by barcode, coin button and dialog, and the checkout.
class POSWindow : public QWidget {
    Q_OBJECT
public:
    enum Column {
        COL_BARCODE = CartModel::COL_BARCODE,
        COL_NAME = CartModel::COL_NAME,
        COL_QTY = CartModel::COL_QTY,
        COL_WEIGHT = CartModel::COL_WEIGHT,
        COL_PURITY = CartModel::COL_PURITY,
        COL_LABOR = CartModel::COL_LABOR,
        COL_RATE = CartModel::COL_RATE,
        COL_TOTAL = CartModel::COL_TOTAL,
        COL_DELETE = CartModel::COL_DELETE,
        COLUMN_COUNT = CartModel::COLUMN_COUNT
    };

    // Works for the shop of its session, read at every query.
    explicit POSWindow(Session& db_session, QWidget* parent = nullptr);
    // The same after naming the session's shop.
    POSWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);

    void update_rates(const RatesRecord& rates);
    const RatesRecord& current_rates() const { return current_rates_; }

    void set_mode(TransactionMode mode);
    TransactionMode transaction_mode() const { return transaction_mode_; }
    void update_mode_styles();

    // Cart and pricing.
    double get_rate(const QString& key) const;
    void calculate_row(int row);
    void update_grand_totals();
    void clear_cart();
    // False, with the cashier told, when the quantity is below 1.
    bool add_to_cart(const Product& product, std::optional<double> override_price = std::nullopt,
                     int quantity = 1);
    void remove_cart_item(int row);
    // The stored product a cart row refers to, if any.
    std::optional<Product> product_of_row(int row) const;

    // Item entry.
    void handle_barcode_scan();
    void add_sarrafiye_to_cart(const QString& name);
    void add_manual_product();
    void numpad_click(const QString& key);
    void increment_qty();
    void reset_qty();
    void update_qty_display();
    int current_qty() const { return keypad_.quantity(); }

    // Stores the cart on a worker thread; the cart stays locked until it reports.
    void process_checkout();
    // A scan lookup, a coin press or a checkout is running on its own thread, or scans wait
    // for one: the cart is locked, the buttons that change it are disabled and a busy state
    // shows. Scans that arrive meanwhile are taken in order after it; during a checkout they
    // are refused and the status line names them.
    bool busy() const { return running_.has_value() || taking_scans_ || !pending_scans_.isEmpty(); }
    // While a checkout's outcome is unknown the cart is locked: every change is refused with a
    // warning until a checkout press or "Sepeti Temizle" settles it.
    bool checkout_unsettled() const { return checkout_unsettled_; }
    // "Sepeti Temizle": empties the cart; an unsettled cart's key is looked up first and the
    // cashier told whether the earlier press stored it (a lookup that fails keeps the cart).
    void on_clear_clicked();

    // Receipts: the user and shop printed on them, and the receipt of the last checkout. The
    // receipt names the cashier by `full_name`, or by the user name when there is none.
    void set_cashier(const QString& username, const QString& shop_name,
                     const QString& full_name = {});
    qint64 last_sale_id() const { return last_sale_id_; }
    // Through the print dialog; a printer that fails is reported in an error box.
    void print_last_receipt();

    // Runs the unlabelled-piece dialog; returns its record, or nothing when cancelled.
    // Replaceable so that tests can answer it without a modal dialog.
    using ManualProductRunner = std::function<std::optional<ManualProductRecord>(
        QWidget* parent, const RatesRecord& rates, TransactionMode mode)>;
    void set_manual_product_runner(ManualProductRunner runner);

    // The program's scale: "⚖ Tartıdan Al" and F8 put its stable weight into the "Gr" cell of
    // the selected cart line, and the unlabelled-piece dialog gets it too. Null or
    // unconfigured: no button, and F8 does nothing.
    void set_scale(ScalePort* scale);
    ScalePort* scale() const { return scale_; }
    // False, with the cashier told why, when no weight was taken.
    bool fill_weight_from_scale();

    QTableView* cart_table() const { return cart_table_; }
    CartModel* cart_model() const { return cart_model_; }
    QLineEdit* barcode_input() const { return barcode_input_; }
    QLabel* grand_total_label() const { return total_label_; }
    QLabel* qty_display() const { return qty_display_; }
    // The short line beside the barcode field: what runs, what waits, what was refused.
    QLabel* status_label() const { return status_label_; }
    QPushButton* sale_mode_button() const { return btn_sale_mode_; }
    QPushButton* purchase_mode_button() const { return btn_purchase_mode_; }
    QPushButton* checkout_button() const { return btn_checkout_; }
    QPushButton* receipt_button() const { return btn_receipt_; }
    QPushButton* clear_button() const { return btn_clear_; }
    QPushButton* manual_button() const { return btn_manual_; }
    // Null without a configured scale.
    QPushButton* scale_button() const { return btn_scale_; }
    QShortcut* scale_shortcut() const { return scale_key_; }
    // The payment method, customer and seller of the next checkout.
    CheckoutPartyBar* party_bar() const { return party_bar_; }
    // "Müşteri Seç" (F9); the open one, if any, is customer_picker().
    void open_customer_picker();
    CustomerPickerDialog* customer_picker() const;
    const QVector<QPushButton*>& coin_buttons() const { return coin_buttons_; }
    const QVector<QPushButton*>& keypad_buttons() const { return keypad_buttons_; }

signals:
    void transaction_completed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_ui();
    QFrame* build_mode_bar();
    QFrame* build_barcode_card();
    QFrame* build_coin_panel();
    QFrame* build_keypad_panel();
    QFrame* build_bottom_card();
    void build_cart_table();
    void build_party_bar(QLayout* row);
    void _choose_payment(const QString& method);
    void _lock_party();
    // An account checkout names its customer, a buy-back its seller with a valid TCKN;
    // otherwise the cashier is told and false.
    bool _party_ready();
    void _fill_party(CheckoutSnapshot& head) const;
    // A scanner types into whatever has the focus: the barcode field gets it back whenever
    // the page shows and no dialog is open.
    void _focus_barcode();
    // The heights of the parts for the normal or the compact layout.
    void _apply_part_sizes(const counter_layout::PartSizes& sizes);
    // Keeps the cart at least high enough for its header and four whole lines.
    void _fit_cart_rows();
    // The bottom card's buttons beside the total, or in a row of their own below it when the
    // page is too narrow for one row.
    void _arrange_bottom_card();
    QPushButton* build_receipt_button(QWidget* parent);
    void build_scale_key();
    void _update_scale_shown();
    // The cart line the cashier selected, or -1.
    int _selected_cart_row() const;
    // Asks before storing a cart whose lines were priced from rates older than the limit;
    // false: "Hayır". When newer rates have arrived since, the cashier may price the cart
    // again first and is asked once more with the new total.
    bool confirm_rate_age();
    // "Güncel kurla yeniden fiyatla": the cart priced again, then the question with its total.
    bool _reprice_and_confirm();
    // A quantity the cart takes; otherwise the cashier is told and false.
    bool _quantity_allowed(int quantity);
    // The cart's stored lines for the checkout, or nothing when a line cannot be checked
    // out (a quantity below 1, a total that is not a number or not above 0); the cashier is
    // told which line.
    std::optional<QVector<queries::CheckoutLine>> _checkout_lines();
    // The cart's stored lines as they were priced, with the rates and the cashier.
    queries::PriceSnapshot price_snapshot() const;
    // A stored checkout: its receipt is the one the receipt button prints.
    void remember_receipt(qint64 sale_id);
    // Everything after a stored checkout: the receipt, the cashier's message, the empty cart.
    void _checkout_stored(const queries::CheckoutResult& result);

    // Work on the database runs through these (pos_window_busy.cpp): one job at a time, on a
    // thread of its own; a result of an older request than the last one is ignored.
    void _start_job(CounterJob job);
    void _on_job_reported(const CounterOutcome& outcome);
    void _set_busy(bool busy);
    // The cart's model refuses changes while unsettled or while a job runs.
    void _lock_cart();
    // True when a job runs or scans wait; the status line already says what runs.
    bool _refuse_while_busy();
    void _on_cart_edit_refused();
    void _show_status();
    // Starts the lookups of the waiting scans, one at a time, in order.
    void _next_scan();
    void _lookup_barcode(const QString& barcode);
    void _scan_reported(const CounterOutcome& outcome);
    void _coin_reported(const CounterOutcome& outcome);
    void _checkout_reported(const CounterOutcome& outcome);
    void _found_checkout_reported(const CounterOutcome& outcome);
    // Locks or unlocks the cart after a checkout press by what it learned of the outcome.
    void _set_unsettled(bool unsettled);
    // True (after the warning) when the cart may not change now.
    bool _refuse_while_unsettled();
    void _show_unsettled_warning();

    Session& db_session_;
    RatesRecord current_rates_;
    TransactionMode transaction_mode_ = TransactionMode::Sale;
    bool checkout_running_ = false;
    // The job on its thread, if any, and the number of the last request started.
    std::optional<CounterJob::Kind> running_;
    quint64 request_ = 0;
    // Scans read while a job ran, to be looked up in order; a result is being applied or the
    // waiting scans are being started (a box may be open meanwhile).
    QStringList pending_scans_;
    bool taking_scans_ = false;
    // What the status line keeps saying until the next job starts: a scan refused during a
    // checkout, a cart edit refused while a job ran.
    QString held_note_;
    // The cart's key for the exactly-once checkout: made at the first press, kept through
    // errors (a second press cannot store the sale twice), dropped when the cart is emptied.
    QString checkout_key_;
    // The last press with checkout_key_ ended with its outcome unknown (the cart is locked).
    bool checkout_unsettled_ = false;
    Keypad keypad_;
    ManualProductRunner manual_runner_;
    ScalePort* scale_ = nullptr; // not owned; dropped when destroyed
    QString cashier_;
    QString cashier_name_;
    QString shop_name_;
    qint64 last_sale_id_ = 0;
    QDateTime rates_received_at_; // when current_rates_ arrived

    QVBoxLayout* main_layout_ = nullptr;
    QLayout* barcode_card_layout_ = nullptr;
    QGridLayout* keypad_grid_ = nullptr;
    std::optional<counter_layout::PartSizes> part_sizes_;
    int default_cart_row_height_ = 0; // the style's, for the normal sizes
    QPushButton* btn_sale_mode_ = nullptr;
    QPushButton* btn_purchase_mode_ = nullptr;
    QLineEdit* barcode_input_ = nullptr;
    QVector<QPushButton*> coin_buttons_;
    QVector<QPushButton*> keypad_buttons_;
    QLabel* qty_display_ = nullptr;
    QLabel* status_label_ = nullptr;
    CartModel* cart_model_ = nullptr;
    QTableView* cart_table_ = nullptr;
    QPushButton* btn_manual_ = nullptr;
    QLabel* total_caption_ = nullptr;
    QLabel* total_label_ = nullptr;
    QHBoxLayout* total_row_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    QPushButton* btn_clear_ = nullptr;
    QPushButton* btn_checkout_ = nullptr;
    QPushButton* btn_receipt_ = nullptr;
    QPushButton* btn_scale_ = nullptr;
    QShortcut* scale_key_ = nullptr;
    CheckoutPartyBar* party_bar_ = nullptr;
    QPointer<QWidget> customer_picker_; // a CustomerPickerDialog
};
