/*
 * Builds the staff page and carries out its list, add, delete and role actions against the
 * service. Listing runs on a StaffLoaderWorker thread: load_staff_list starts it and
 * on_staff_loaded receives the result on the UI thread, storing each account's id and role in its
 * list item. The three changes run on the UI thread and take their input from those slots or from
 * the form. Each holds change_in_flight_, sends its request, records a success through
 * _record_change, shows a box and reloads the list, so the page displays the service's own data.
 */
#include "ui/staff_manager_window.h"

#include "database/audit_trail.h"
#include "domain/staff_rules.h"
#include "services/staff_client.h"
#include "services/staff_texts.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/page_db.h"
#include "ui/staff_worker.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Marks a change request as running for the scope. The request blocks the UI thread
// without re-entering the event loop, but the boxes shown afterwards do run one; a click
// that lands meanwhile must not send the same change again.
class ChangeGuard {
public:
    explicit ChangeGuard(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on every way out of the handler, early returns and exceptions included.
    ~ChangeGuard() { flag_ = false; }
    // Not copyable: the copy's destructor would clear the flag while the first guard still needs
    // it.
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

private:
    // A reference to the window's own flag, so that a nested click sees the value set here.
    bool& flag_;
};

// Shared by the three form fields. It is read with fromLatin1, so it must stay free of characters
// outside Latin-1.
const char* const INPUT_STYLE =
    "QLineEdit { padding: 10px; border: 1px solid #ddd; border-radius: 6px; }";

} // namespace

// Sends no request: the list stays empty until load_staff_list is called, which leaves the owner
// time to set the user, credentials and audit session first.
StaffManagerWindow::StaffManagerWindow(const UserInfo& user_info, QWidget* parent,
                                       const QString& api_base_url,
                                       const StaffCredentials& credentials)
    : QWidget(parent), user_info_(user_info), credentials_(credentials),
      api_base_url_(api_base_url) {
    _build_ui();
}

StaffManagerWindow::~StaffManagerWindow() {
    // A list request still running finishes on its own thread and deletes itself, but it
    // must not outlive the event loop; the request ends within its time-out.
    for (const QPointer<StaffLoaderWorker>& w : running_loaders_) {
        // The pointer is null once a worker has finished and deleted itself.
        if (!w) continue;
        // Cuts only the connections to this window, so no late result reaches a half-destroyed
        // object. The worker's own link to deleteLater stays.
        disconnect(w, nullptr, this, nullptr);
        w->wait();
    }
}

// Creates the widgets and wires the buttons. Called once, from the constructor; the handlers rely
// on every widget pointer being set here.
void StaffManagerWindow::_build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("👥 Personel Yönetimi"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 24px; color: #333;"));
    header->addWidget(title);
    header->addStretch();
    btn_refresh_ = new QPushButton(QStringLiteral("Listeyi Yenile"), this);
    btn_refresh_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #f0f0f0; border: 1px solid #ccc; border-radius: 6px; "
        "padding: 8px 15px; color: #555; }"
        "QPushButton:hover { background-color: #e0e0e0; color: #333; }"));
    header->addWidget(btn_refresh_);
    layout->addLayout(header);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("color: #ddd;"));
    layout->addWidget(line);

    auto* body = new QHBoxLayout;
    staff_list_ = new QListWidget(this);
    // The delete and role handlers look at the first selected item only, which relies on there
    // never being more than one.
    staff_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    staff_list_->setStyleSheet(
        QStringLiteral("QListWidget { border: 1px solid #ddd; border-radius: 8px; padding: 5px; "
                       "background-color: #FAFAFA; font-size: 14px; }"
                       "QListWidget::item { padding: 10px; border-bottom: 1px solid #eee; }"
                       "QListWidget::item:selected { background-color: #D4AF37; color: white; }"));
    // Stretch 3 here against 2 for the panel: of 1000 px to share, about 600 go to the list and
    // 400 to the panel.
    body->addWidget(staff_list_, 3);

    auto* panel = new QVBoxLayout;
    panel->setSpacing(15);

    auto* form = new QFrame(this);
    // The name limits the style below to this frame. QLabel is a QFrame too, so a plain QFrame
    // rule would also draw the border around the form's title.
    form->setObjectName(QStringLiteral("staffForm"));
    form->setStyleSheet(
        QStringLiteral("QFrame#staffForm { background-color: white; border-radius: 12px; "
                       "border: 1px solid #eee; }"));
    auto* form_layout = new QVBoxLayout(form);
    form_layout->setContentsMargins(15, 15, 15, 15);
    form_layout->setSpacing(12);
    auto* form_title = new QLabel(QStringLiteral("Yeni Personel Ekle"), form);
    form_title->setStyleSheet(QStringLiteral(
        "font-weight: bold; font-size: 16px; color: #D4AF37; background: transparent;"));
    form_layout->addWidget(form_title);

    inp_name_ = new QLineEdit(form);
    inp_name_->setPlaceholderText(QStringLiteral("Ad Soyad"));
    inp_user_ = new QLineEdit(form);
    inp_user_->setPlaceholderText(QStringLiteral("Kullanıcı Adı"));
    inp_pass_ = new QLineEdit(form);
    inp_pass_->setPlaceholderText(QStringLiteral("Şifre"));
    inp_pass_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {inp_name_, inp_user_, inp_pass_}) {
        e->setStyleSheet(QString::fromLatin1(INPUT_STYLE));
        form_layout->addWidget(e);
    }

    cmb_role_ = new QComboBox(form);
    // The first text is for the user; the second is the code that add_staff reads with
    // currentData() and sends to the service.
    cmb_role_->addItem(QStringLiteral("Satış Personeli"), QStringLiteral("staff"));
    cmb_role_->addItem(QStringLiteral("Mağaza Müdürü (Rapor Yetkili)"), QStringLiteral("manager"));
    cmb_role_->setCurrentIndex(0);
    form_layout->addWidget(cmb_role_);
    form_layout->addSpacing(10);

    btn_save_ = new QPushButton(QStringLiteral("KAYDET"), form);
    btn_save_->setFixedHeight(40);
    btn_save_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #28a745; color: white; font-weight: bold; "
                       "font-size: 14px; border: none; border-radius: 6px; padding: 0px; }"
                       "QPushButton:hover { background-color: #218838; }"));
    form_layout->addWidget(btn_save_);
    panel->addWidget(form);
    // Takes up the spare height, which keeps the form at the top and the delete and role buttons
    // at the bottom.
    panel->addStretch();

    btn_delete_ = new QPushButton(QStringLiteral("Seçili Personeli Sil"), this);
    btn_delete_->setFixedHeight(40);
    btn_delete_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: white; color: #dc3545; border: 1px solid #dc3545; "
        "border-radius: 6px; padding: 0px; }"
        "QPushButton:hover { background-color: #dc3545; color: white; }"));
    panel->addWidget(btn_delete_);

    btn_role_ = new QPushButton(QStringLiteral("Seçili Personelin Yetkisini Değiştir"), this);
    btn_role_->setFixedHeight(40);
    btn_role_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: white; color: #007bff; border: 1px solid #007bff; "
        "border-radius: 6px; padding: 0px; }"
        "QPushButton:hover { background-color: #007bff; color: white; }"));
    panel->addWidget(btn_role_);

    body->addLayout(panel, 2);
    layout->addLayout(body);

    for (QPushButton* b : {btn_refresh_, btn_save_, btn_delete_, btn_role_})
        b->setCursor(Qt::PointingHandCursor);

    connect(btn_refresh_, &QPushButton::clicked, this, &StaffManagerWindow::load_staff_list);
    connect(btn_save_, &QPushButton::clicked, this, &StaffManagerWindow::add_staff);
    connect(btn_delete_, &QPushButton::clicked, this, &StaffManagerWindow::delete_staff);
    connect(btn_role_, &QPushButton::clicked, this, &StaffManagerWindow::update_role);
}

// Starts a fresh list request and returns at once. Calling it again while one is running is
// allowed: both run to their end, and the request number decides whose answer is used.
void StaffManagerWindow::load_staff_list() {
    staff_list_->clear();
    // Checked after the clear, so without a user or a login the page shows an empty list instead
    // of old accounts.
    if (user_info_.empty() || credentials_.empty()) return;

    staff_list_->addItem(QStringLiteral("Yükleniyor..."));
    // Stays disabled until on_staff_loaded enables it again, for success and failure alike.
    staff_list_->setEnabled(false);

    // Has no parent, because a parent's destruction would delete a thread that may still be
    // running; it deletes itself instead.
    auto* worker = new StaffLoaderWorker(api_base_url_, credentials_);
    // The lambda keeps its own copy of the number. With requests 1 and 2 running, list_request_ is
    // 2: the answer to 1 is dropped whenever it comes, and the answer to 2 fills the list.
    const quint64 request = ++list_request_;
    connect(worker, &StaffLoaderWorker::finished, this,
            [this, request](bool success, const QVariantMap& res, const QString& message) {
                // An older request answering late must not replace the newer list.
                if (request != list_request_) return;
                on_staff_loaded(success, res, message);
            });
    // Tied to the end of the thread, not to the result signal: that one is emitted inside run(),
    // when the thread is still running and must not be deleted.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Drops the entries of workers that have deleted themselves, so repeated refreshes do not make
    // the list grow without end.
    running_loaders_.removeAll(nullptr);
    running_loaders_.append(worker);
    loader_worker_ = worker;
    // Started last, so that the connections and the destructor's list entry are in place before a
    // result can arrive.
    worker->start();
}

void StaffManagerWindow::on_staff_loaded(bool success, const QVariantMap& res,
                                         const QString& message) {
    // Removes the loading line, on failure too, so a failed request leaves an empty but usable
    // list.
    staff_list_->clear();
    staff_list_->setEnabled(true);
    if (!success) {
        CustomMessageBox::show_warning(this, QStringLiteral("Hata"), message);
        return;
    }
    // An answer without "users" gives an empty list here and so no items.
    const QVariantList users = res.value(QStringLiteral("users")).toList();
    for (const QVariant& v : users) {
        const QVariantMap user = v.toMap();
        // An account without a role key counts as "staff"; a key that is present is taken as it
        // is.
        const QString role = user.contains(QStringLiteral("role"))
                                 ? user.value(QStringLiteral("role")).toString()
                                 : QStringLiteral("staff");
        auto* item = new QListWidgetItem(
            staff_rules::item_text(user.value(QStringLiteral("full_name")).toString(),
                                   user.value(QStringLiteral("username")).toString(), role));
        // Kept as the variant that came from the service, so its type is unchanged when a request
        // sends it back. A missing id leaves an invalid variant, which the delete and role
        // handlers treat as no account.
        item->setData(ID_ROLE, user.value(QStringLiteral("id")));
        item->setData(ROLE_CODE_ROLE, role);
        staff_list_->addItem(item);
    }
}

// Validates the form, sends the new account and empties the form after success only; on a failure
// the typed values stay for another try.
void StaffManagerWindow::add_staff() {
    if (change_in_flight_) return;
    // Must follow the check above: a guard made first would set the flag and the check would then
    // refuse every call.
    ChangeGuard guard(change_in_flight_);

    // Trimming comes before the empty check, so a field holding only spaces counts as missing. The
    // password is trimmed as well: " abc " is sent as "abc".
    const QString full_name = inp_name_->text().trimmed();
    const QString username = inp_user_->text().trimmed();
    const QString password = inp_pass_->text().trimmed();
    const QString role = cmb_role_->currentData().toString();
    if (full_name.isEmpty() || username.isEmpty() || password.isEmpty()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Eksik Bilgi"),
                                       QStringLiteral("Lütfen tüm alanları doldurun."));
        return;
    }

    const StaffResult result =
        StaffClient(credentials_, api_base_url_).add_staff(full_name, username, password, role);
    if (!result.ok()) {
        _show_change_failure(result);
        return;
    }
    // Recorded before the success box opens, so the entry does not wait for the user to close it.
    // The password is left out of the record.
    _record_change(QStringLiteral("add"), username, {},
                   {{QStringLiteral("username"), username},
                    {QStringLiteral("full_name"), full_name},
                    {QStringLiteral("role"), role}});
    CustomMessageBox::show_info(
        this, staff_texts::success_title(),
        staff_texts::added_text(result.answer.value(QStringLiteral("real_username")).toString()));
    // The role box is not reset and keeps its choice for the next entry.
    inp_name_->clear();
    inp_user_->clear();
    inp_pass_->clear();
    load_staff_list();
}

// Asks for confirmation before it sends anything; with no account selected it returns without a
// message.
void StaffManagerWindow::delete_staff() {
    if (change_in_flight_) return;
    ChangeGuard guard(change_in_flight_);

    const QList<QListWidgetItem*> selected = staff_list_->selectedItems();
    // The "Yükleniyor..." line carries no account.
    if (selected.isEmpty() || !selected.first()->data(ID_ROLE).isValid()) return;
    const QVariant target_id = selected.first()->data(ID_ROLE);

    const std::optional<QString> answer = CustomMessageBox::show_question(
        this, QStringLiteral("Onay"),
        QStringLiteral("Seçili personeli silmek istediğinize emin misiniz?"),
        {QStringLiteral("Evet"), QStringLiteral("Hayır")});
    // An empty optional is also unequal to the string, so a question left without an answer counts
    // as a no.
    if (answer != QStringLiteral("Evet")) return;

    const StaffResult result = StaffClient(credentials_, api_base_url_).delete_staff(target_id);
    if (!result.ok()) {
        _show_change_failure(result);
        return;
    }
    // A removal has a before state and no after state, the reverse of an addition.
    _record_change(QStringLiteral("delete"), selected.first()->text(),
                   {{QStringLiteral("id"), QJsonValue::fromVariant(target_id)}}, {});
    CustomMessageBox::show_info(this, staff_texts::success_title(), staff_texts::deleted_text());
    load_staff_list();
}

// Offers the roles with the current one preselected and sends a request only if the choice differs
// from it.
void StaffManagerWindow::update_role() {
    if (change_in_flight_) return;
    ChangeGuard guard(change_in_flight_);

    const QList<QListWidgetItem*> selected = staff_list_->selectedItems();
    if (selected.isEmpty() || !selected.first()->data(ID_ROLE).isValid()) {
        CustomMessageBox::show_warning(this, QStringLiteral("Uyarı"),
                                       QStringLiteral("Lütfen listeden bir personel seçiniz."));
        return;
    }
    const QVariant target_id = selected.first()->data(ID_ROLE);
    const QString current_role = selected.first()->data(ROLE_CODE_ROLE).toString();

    const std::optional<QString> choice = InputDialogs::get_item(
        this, QStringLiteral("Yetki Değiştir"), QStringLiteral("Yeni Yetki Seviyesi:"),
        staff_rules::role_choices(), staff_rules::role_choice_index(current_role), false);
    if (!choice) return;
    const QString new_role = staff_rules::role_from_choice(*choice);
    // Picking the role the account already has ends here: no request, no audit entry and no box.
    if (new_role == current_role) return;

    const StaffResult result =
        StaffClient(credentials_, api_base_url_).update_role(target_id, new_role);
    if (!result.ok()) {
        _show_change_failure(result);
        return;
    }
    // A change from "staff" to "manager" is recorded as role "staff" before and role "manager"
    // after.
    _record_change(QStringLiteral("role"), selected.first()->text(),
                   {{QStringLiteral("role"), current_role}}, {{QStringLiteral("role"), new_role}});
    CustomMessageBox::show_info(this, staff_texts::success_title(), result.message);
    load_staff_list();
}

// The texts module decides the severity, title and wording from the result; this method only picks
// the matching box.
void StaffManagerWindow::_show_change_failure(const StaffResult& result) {
    if (staff_texts::change_failure_is_error(result))
        CustomMessageBox::show_error(this, staff_texts::change_failure_title(result),
                                     staff_texts::change_failure_text(result));
    else
        CustomMessageBox::show_warning(this, staff_texts::change_failure_title(result),
                                       staff_texts::change_failure_text(result));
}

// Called only after the service has accepted the change, so a failed write here does not undo
// anything.
void StaffManagerWindow::_record_change(const QString& action, const QString& account,
                                        const QJsonObject& before, const QJsonObject& after) {
    if (!audit_session_) return;
    Session& s = *audit_session_;
    DbFailure failure;
    failure.title = QStringLiteral("Uyarı");
    // Tells the user that the change itself went through, so that it is not entered a second time.
    failure.prefix = QStringLiteral("Değişiklik yapıldı, ancak işlem geçmişine yazılamadı: ");
    failure.warning = true;
    run_db(
        this, s, {}, [&] { audit_trail::audit_staff_change(s, action, account, before, after); },
        failure);
}
