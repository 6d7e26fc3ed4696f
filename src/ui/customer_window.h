#pragma once

#include "models/customer.h"
#include "models/customer_transaction.h"
#include "ui/customer_worker.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class CustomerHistoryModel;
class CustomerListModel;
class QBoxLayout;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QAction;
class QPushButton;
class QTableView;
class Session;
struct DbFailure;

// The customer accounts page: the shop's customers with their stored lira balance on the
// left, searchable by name, a page at a time with the count of matches beside the search;
// on the right the selected customer's balances in every unit,
// worked out from the history, and the history itself, with debt, payment, edit and delete.
// The list pages and the count load on threads of their own; everything else runs on the
// page's session.
class CustomerWindow : public QWidget {
    Q_OBJECT
public:
    // Runs a modal dialog of the page and returns its result code (a test drives it instead).
    using DialogRunner = std::function<int(QDialog& dialog)>;

    // Works for the shop of its session, read at every query.
    explicit CustomerWindow(Session& db_session, QWidget* parent = nullptr);
    // The same after naming the session's shop.
    CustomerWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);
    ~CustomerWindow() override;

    void load_customers();
    // A first page of the list (more: further pages follow).
    void on_customers_loaded(const QVector<Customer>& data, const QString& error,
                             bool more = false);
    void on_customer_selected(const QModelIndex& item);
    void load_customer_details();
    void add_new_customer();
    void add_debt();
    void add_payment();
    void edit_customer();
    void delete_customer();

    void set_dialog_runner(DialogRunner runner);

    int current_shop_id() const;
    std::optional<qint64> selected_customer_id() const { return selected_customer_id_; }
    CustomerLoaderWorker* worker() const { return worker_; }

    QLineEdit* search_input() const { return search_input_; }
    QPushButton* btn_new_customer() const { return btn_new_; }
    QListView* customer_list() const { return customer_list_; }
    // "1,234 müşteri": how many customers the search finds; empty until counted.
    QLabel* count_label() const { return count_label_; }
    CustomerListModel* list_model() const { return list_model_; }
    QLabel* list_error_label() const { return list_error_label_; }
    QLabel* empty_label() const { return empty_label_; }
    QWidget* details_panel() const { return details_; }
    QLabel* name_label() const { return name_label_; }
    QLabel* phone_label() const { return phone_label_; }
    QLabel* balance_label() const { return balance_label_; }
    QPushButton* btn_debt() const { return btn_debt_; }
    QPushButton* btn_payment() const { return btn_payment_; }
    QPushButton* btn_edit() const { return btn_edit_; }
    QPushButton* btn_delete() const { return btn_delete_; }
    QTableView* history_table() const { return history_table_; }
    CustomerHistoryModel* history_model() const { return history_model_; }
    // The history's context action: corrects the selected line by a reversing line.
    QAction* reverse_action() const { return reverse_action_; }
    void reverse_selected_line();

signals:
    // The list has been filled from a loader's result (also an empty or failed one), or a
    // further page added to it; `count`: the rows it holds.
    void customers_shown(int count);
    // The count of the shown search has come (-1: it could not be read).
    void count_shown(qint64 count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* _build_left_panel();
    void _arrange_header();
    QFrame* _build_right_panel();
    QWidget* _build_details();
    void _add_transaction(const QString& t_type, const QString& title);
    void _show_empty_panel();
    void _add_reversal_action();
    // Hands the request to the lane's waiting loader, or to a new one.
    void _ask(QPointer<CustomerLoaderWorker>& lane, const CustomerListRequest& request);
    void _on_list_result(const CustomerListResult& result);
    void _load_next_page();
    void _on_next_page(const QVector<Customer>& data, bool more, const QString& error);
    void _show_list_error(const QString& error);
    void _restore_selection();
    // A failure box for operational errors (a lost connection) with the given texts, and
    // "Hata" with the error's own text for every other error.
    DbFailure _connection_failure(const QString& title, const QString& text);

    Session& db_session_;
    std::optional<qint64> selected_customer_id_;
    // The loaders of pages and of counts: a long count never holds up the next page.
    QPointer<CustomerLoaderWorker> worker_;
    QPointer<CustomerLoaderWorker> count_worker_;
    QList<QPointer<CustomerLoaderWorker>> running_loaders_;
    quint64 load_request_ = 0; // only the newest load fills the list
    QString shown_search_;     // of the rows shown, for their next page
    DialogRunner dialog_runner_;
    // A debt or payment whose outcome is unknown and its key: the same entry pressed again
    // keeps the key, so that it is stored once whatever the earlier press did.
    QString unsettled_key_;
    CustomerTransaction unsettled_entry_;

    QLineEdit* search_input_ = nullptr;
    QPushButton* btn_new_ = nullptr;
    QListView* customer_list_ = nullptr;
    CustomerListModel* list_model_ = nullptr;
    QLabel* list_error_label_ = nullptr;
    QVector<Customer> last_customers_; // of the last load that succeeded
    bool last_more_ = false;           // further pages follow them
    QLabel* count_label_ = nullptr;
    QLabel* empty_label_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* name_label_ = nullptr;
    QLabel* phone_label_ = nullptr;
    QLabel* balance_label_ = nullptr;
    QFrame* balance_box_ = nullptr;
    QBoxLayout* header_ = nullptr;
    QPushButton* btn_debt_ = nullptr;
    QPushButton* btn_payment_ = nullptr;
    QPushButton* btn_edit_ = nullptr;
    QPushButton* btn_delete_ = nullptr;
    QTableView* history_table_ = nullptr;
    CustomerHistoryModel* history_model_ = nullptr;
    QAction* reverse_action_ = nullptr;
};
