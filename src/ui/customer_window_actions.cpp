// The customer page's reads and writes on its session: details, new customer, debt and
// payment, editing and deleting.
#include "database/customer_queries.h"
#include "database/database_error_text.h"
#include "database/write_once.h"
#include "domain/customer_balances.h"
#include "models/console.h"
#include "ui/custom_message_box.h"

#include "database/db_connection.h"
#include "ui/customer_dialog.h"
#include "ui/customer_history_model.h"
#include "ui/customer_window.h"
#include "ui/page_db.h"
#include "ui/transaction_dialog.h"

#include <QLabel>

// Builds the handler that adding, editing and deleting give to run_db. An operational error is
// told with the caller's own title and text; any other goes under "Hata" with the text
// user_message() makes of it.
DbFailure CustomerWindow::_connection_failure(const QString& title, const QString& text) {
    DbFailure failure;
    // Title and text are captured by copy: the parameters are references, and the handler runs
    // after this method has returned.
    failure.handle = [this, title, text](const DatabaseError& e) {
        console_print(QStringLiteral("Veritabanı hatası: ") + e.text());
        if (e.is_operational())
            CustomMessageBox::show_error(this, title, text);
        else
            CustomMessageBox::show_error(this, QStringLiteral("Hata"), user_message(e));
    };
    return failure;
}

void CustomerWindow::load_customer_details() {
    if (!selected_customer_id_) return;
    const qint64 id = *selected_customer_id_;
    std::optional<Customer> customer;
    QVector<CustomerTransaction> history;
    // Sets both results on each run, so it can run twice: a history from the first pass cannot
    // stay beside a customer the second pass did not find.
    const auto read = [&] {
        customer = queries::find_customer_by_id(db_session_, id);
        history = customer ? queries::transactions_of_customer(db_session_, id)
                           : QVector<CustomerTransaction>{};
    };
    DbFailure failure;
    failure.prefix = QStringLiteral("Veri yüklenirken hata oluştu: ");
    const bool ok = run_db(
        this, db_session_, {},
        [&] {
            try {
                read();
            } catch (const DatabaseError& e) {
                // A lost connection gets one more read on a fresh one.
                if (!e.is_operational()) throw;
                db_session_.rollback();
                // An error from this second read is not caught here; it leaves the lambda for
                // run_db, which reports it with the prefix set above.
                read();
            }
        },
        failure);
    // The panel is touched only below this point, so a failed read leaves its previous contents
    // whole instead of half replaced.
    if (!ok || !customer) return;

    name_label_->setText(customer->full_name);
    phone_label_->setText(customer->phone.isEmpty() ? QStringLiteral("-") : customer->phone);
    using namespace customer_balances;
    // The balances are worked out anew from the whole history on each load. This has to come
    // before the history is moved into the model below.
    const Look box = balance_box(balance_lines(unit_balances(history)));
    balance_label_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px; color: %2;")
                                      .arg(box.font_px)
                                      .arg(box.color));
    // The label measures its text with the font it has; the new rule must be in it first,
    // or a longer line is clipped in the box.
    balance_label_->ensurePolished();
    balance_label_->setText(box.text);
    _arrange_header();
    history_model_->set_transactions(std::move(history));
    empty_label_->hide();
    details_->show();
}

void CustomerWindow::add_new_customer() {
    CustomerDialog dialog(QStringLiteral("Yeni Müşteri Ekle"), {}, {}, this);
    if (dialog_runner_(dialog) != QDialog::Accepted) return;
    const auto [name, phone] = dialog.get_data();
    Customer customer;
    customer.shop_id = db_session_.shop_id();
    customer.full_name = name;
    customer.phone = phone;
    // A failed insert returns here, so the success notice and the reload of the list follow only a
    // stored customer.
    if (!run_db(
            this, db_session_, {}, [&] { queries::insert_customer(db_session_, customer); },
            _connection_failure(QStringLiteral("Bağlantı Hatası"),
                                QStringLiteral("Veritabanı bağlantısı koptu. Lütfen tekrar "
                                               "deneyin."))))
        return;
    CustomMessageBox::show_info(this, QStringLiteral("Başarılı"),
                                QStringLiteral("Müşteri oluşturuldu."));
    load_customers();
}

// Debt and payment share one path and differ in the type and the dialog title. The amount is
// passed on as the dialog gave it, so the type is what tells the two apart.
void CustomerWindow::add_debt() {
    _add_transaction(QString::fromLatin1(CUSTOMER_DEBT), QStringLiteral("Borç / Satış Ekle"));
}

void CustomerWindow::add_payment() {
    _add_transaction(QString::fromLatin1(CUSTOMER_PAYMENT),
                     QStringLiteral("Tahsilat / Ödeme Ekle"));
}

namespace {

// Compares what makes up an entry for the user, not the shop. The match is exact: the same amount
// with one more letter in the description counts as another entry.
bool same_entry(const CustomerTransaction& a, const CustomerTransaction& b) {
    return a.customer_id == b.customer_id && a.transaction_type == b.transaction_type &&
           a.amount == b.amount && a.currency == b.currency && a.description == b.description;
}

} // namespace

// Stores one entry under an operation key. unsettled_key_ and unsettled_entry_ carry an entry
// whose outcome is unknown over to the next call. Say a debt of 100 is sent under key K1 and the
// connection drops: K1 is kept. Entering the same 100 again reuses K1 with `again` true; entering
// 200 instead shows the warning, drops K1 and takes a new key.
void CustomerWindow::_add_transaction(const QString& t_type, const QString& title) {
    if (!selected_customer_id_) return;
    TransactionDialog dialog(title, this);
    if (dialog_runner_(dialog) != QDialog::Accepted) return;
    const auto [amount, unit, description] = dialog.get_data();
    CustomerTransaction t;
    t.shop_id = db_session_.shop_id();
    t.customer_id = *selected_customer_id_;
    t.transaction_type = t_type;
    t.amount = amount;
    t.currency = unit;
    t.description = description;
    // The same entry again after an unknown outcome: the same key, looked up before anything
    // is written. Any other entry is a new one; the user learns that the earlier one may be
    // stored, so it is not entered a second time unawares.
    const bool again = !unsettled_key_.isEmpty() && same_entry(unsettled_entry_, t);
    if (!unsettled_key_.isEmpty() && !again) {
        // Dropped before the warning, so the user is warned once about an earlier entry and `key`
        // below is a new one.
        unsettled_key_.clear();
        CustomMessageBox::show_warning(
            this, QStringLiteral("Uyarı"),
            QStringLiteral("Bağlantı koptuğu için önceki borç/tahsilat kaydının kaydedilip "
                           "kaydedilmediği doğrulanamadı; kaydedilmiş olabilir. Müşterinin "
                           "hareketlerini kontrol edin.\nYeni kayıt ayrıca kaydedilecek."));
    }
    const QString key = again ? unsettled_key_ : new_operation_key(); // one per entry
    DbFailure failure = _connection_failure(
        QStringLiteral("Bağlantı Hatası"),
        QStringLiteral("İşlem sırasında sunucu bağlantısı koptu. Lütfen tekrar deneyin."));
    // Wraps the plain handler: `plain` copies failure.handle before the assignment replaces it.
    // The key and the entry are captured by copy because they may have to be kept after this
    // method ends.
    failure.handle = [this, key, t, plain = failure.handle](const DatabaseError& e) {
        if (!e.outcome_unknown()) {
            // A definite error: nothing is stored under the key.
            unsettled_key_.clear();
            plain(e);
            return;
        }
        // Key and entry are set together; same_entry() is asked only while the key is not empty,
        // so the entry must belong to that key.
        unsettled_key_ = key;
        unsettled_entry_ = t;
        console_print(QStringLiteral("Veritabanı hatası: ") + e.text());
        CustomMessageBox::show_error(this, QStringLiteral("Bağlantı Hatası"),
                                     user_message(e) +
                                         QStringLiteral("\nAynı kaydı tekrar girdiğinizde iki kez "
                                                        "kaydedilmez."));
    };
    bool stored = false;
    if (!run_db(
            this, db_session_, {},
            [&] { stored = queries::record_customer_transaction_once(db_session_, key, t, again); },
            failure))
        return;
    // The outcome is known now, whether or not a line was stored, so the next entry starts with a
    // key of its own.
    unsettled_key_.clear();
    // A customer deleted meanwhile (at another desk) leaves the list.
    if (stored) load_customer_details();
    load_customers();
}

void CustomerWindow::edit_customer() {
    if (!selected_customer_id_) return;
    const qint64 id = *selected_customer_id_;
    const DbFailure failure = _connection_failure(QStringLiteral("Bağlantı Hatası"),
                                                  QStringLiteral("Lütfen tekrar deneyin."));
    std::optional<Customer> customer;
    // The customer is read afresh, so the dialog opens with the stored name and phone, not with
    // what the page shows. A failed read or a missing customer ends here, before the dialog.
    if (!run_db(
            this, db_session_, {},
            [&] { customer = queries::find_customer_by_id(db_session_, id); }, failure) ||
        !customer)
        return;
    CustomerDialog dialog(QStringLiteral("Müşteri Düzenle"), customer->full_name, customer->phone,
                          this);
    if (dialog_runner_(dialog) != QDialog::Accepted) return;
    const auto [name, phone] = dialog.get_data();
    // The names from the structured binding are copied in by name, because C++17 does not let a
    // lambda capture them through the plain [&].
    if (!run_db(
            this, db_session_, {},
            [&, name = name, phone = phone] {
                queries::update_customer(db_session_, id, name, phone);
            },
            failure))
        return;
    load_customers();
    load_customer_details();
}

void CustomerWindow::delete_customer() {
    if (!selected_customer_id_) return;
    const qint64 id = *selected_customer_id_;
    const std::optional<QString> answer = CustomMessageBox::show_question(
        this, QStringLiteral("Onay"),
        QStringLiteral("Müşteriyi ve tüm hareketlerini silmek istediğinize emin misiniz?"),
        {QStringLiteral("Evet"), QStringLiteral("iptal")});
    // An empty answer also differs from "Evet", so only an explicit yes goes on to delete.
    if (answer != QStringLiteral("Evet")) return;
    if (!run_db(
            this, db_session_, {}, [&] { queries::delete_customer(db_session_, id); },
            _connection_failure(QStringLiteral("Hata"),
                                QStringLiteral("Bağlantı hatası nedeniyle silinemedi."))))
        return;
    // The selection is dropped only after the delete succeeded; on failure the customer stays
    // selected. Once it is empty, the other actions on a customer return at their first line.
    selected_customer_id_.reset();
    _show_empty_panel();
    load_customers();
}
