/*
 * Lays out the login card and runs a login from the typed fields to an opened database.
 * handle_login checks the input, remembers what it sends and starts a worker thread; the worker's
 * answer comes back to on_login_finished on the dialog's own thread. That method either opens the
 * shop's database, offers the offline one, or shows the refusal. The dialog is accepted only after
 * a database and the active shop are set, and every other outcome leaves it open for another try.
 */
#include "ui/login_window.h"

#include "database/db_connection.h"
#include "services/login_client.h"
#include "ui/custom_message_box.h"
#include "ui/login_texts.h"
#include "ui/login_worker.h"
#include "ui/resource_path.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const char FORGOT_STYLE[] = R"(
QPushButton {
    background: transparent;
    border: none;
    color: #B8860B;
    font-weight: 600;
    font-size: 12px;
    text-align: right;
    padding: 0px;
}
QPushButton:hover {
    color: #daae2b;
    text-decoration: underline;
}
)";

// The buttons clear the theme's 10 px padding: with it the card's content outgrows 560 px.
const char LOGIN_STYLE[] = R"(
QPushButton {
    background-color: #B8860B;
    color: white;
    border: none;
    border-radius: 8px;
    font-weight: bold;
    font-size: 15px;
    min-height: 45px;
    padding: 0px;
}
QPushButton:hover {
    background-color: #daae2b;
}
QPushButton:pressed {
    background-color: #8c6608;
}
)";

const char CLOSE_STYLE[] = R"(
QPushButton {
    background: transparent;
    color: #999;
    border: none;
    font-size: 13px;
    margin-top: 5px;
    padding: 2px;
}
QPushButton:hover {
    color: #666;
}
)";

// Shared by the constructor and restore_login_button, so the caption after a request is the one
// the button began with.
QString login_button_text() {
    return QStringLiteral("Giriş Yap");
}

} // namespace

LoginDialog::LoginDialog(QWidget* parent, const QString& api_base_url)
    : QDialog(parent), api_base_url_(api_base_url) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The card of 380 × 560 at (10, 10) leaves a transparent margin of 10 px on every side.
    setFixedSize(400, 580);
    setWindowTitle(QStringLiteral("Velmora - Giriş Yap"));

    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("loginContainer"));
    container->setGeometry(10, 10, 380, 560);
    container->setStyleSheet(
        QStringLiteral("QFrame#loginContainer { background-color: white; border-radius: 20px;"
                       " border: 1px solid #e0e0e0; }"
                       // Labels sit on the white card, not on the theme's cream.
                       "QLabel { background: transparent; }"));

    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(40, 40, 40, 30);
    layout->setSpacing(15);

    logo_label_ = new QLabel(container);
    logo_label_->setAlignment(Qt::AlignCenter);
    logo_label_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    const QPixmap logo = resource_pixmap({QStringLiteral("velmora_logo_final.png")});
    if (!logo.isNull())
        logo_label_->setPixmap(
            logo.scaled(130, 130, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A hidden label takes no room in the layout, so the brand name moves up when there is no
    // logo.
    if (logo_label_->pixmap().isNull()) logo_label_->hide();
    layout->addWidget(logo_label_);

    auto* brand = new QLabel(QStringLiteral("VELMORA"), container);
    brand->setObjectName(QStringLiteral("brandLabel"));
    brand->setAlignment(Qt::AlignCenter);
    brand->setStyleSheet(QStringLiteral("font-family: 'Segoe UI'; font-size: 26px;"
                                        " font-weight: bold; color: #D4AF37; margin-top: 5px;"));
    layout->addWidget(brand);

    auto* subtitle = new QLabel(QStringLiteral("Yönetim Paneli Girişi"), container);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("font-size: 13px; color: #888; margin-bottom: 15px;"));
    layout->addWidget(subtitle);

    layout->addSpacing(10);

    txt_username_ = new QLineEdit(container);
    txt_username_->setObjectName(QStringLiteral("txt_username"));
    txt_username_->setPlaceholderText(QStringLiteral("Kullanıcı Adı"));
    txt_username_->setStyleSheet(get_input_style(10));
    layout->addWidget(txt_username_);

    txt_password_ = new QLineEdit(container);
    txt_password_->setObjectName(QStringLiteral("txt_password"));
    txt_password_->setPlaceholderText(QStringLiteral("Şifre"));
    txt_password_->setEchoMode(QLineEdit::Password);
    txt_password_->setStyleSheet(get_input_style(40));
    layout->addWidget(txt_password_);

    // A child of the field and in no layout, so nothing places it but position_eye_button.
    btn_eye_ = new QPushButton(txt_password_);
    btn_eye_->setObjectName(QStringLiteral("btn_eye"));
    btn_eye_->setFixedSize(30, 30);
    btn_eye_->setCheckable(true);
    btn_eye_->setChecked(false);
    btn_eye_->setIconSize(QSize(20, 20));
    btn_eye_->setIcon(create_eye_icon(false));
    btn_eye_->setDefault(false);
    // Push buttons in a QDialog are auto-default by default, and Enter would press this one while
    // it has the focus. The other secondary buttons turn it off for the same reason.
    btn_eye_->setAutoDefault(false);
    btn_eye_->setCursor(Qt::PointingHandCursor);
    // The theme's button padding would leave no room for the icon inside 30 px.
    btn_eye_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 0px; }"));
    connect(btn_eye_, &QPushButton::clicked, this, &LoginDialog::toggle_password_visibility);
    // The field gets its size only when the layout runs; the resize event that follows gives the
    // eye button its first position.
    txt_password_->installEventFilter(this);

    btn_forgot_ = new QPushButton(QStringLiteral("Şifremi Unuttum?"), container);
    btn_forgot_->setObjectName(QStringLiteral("btn_forgot"));
    btn_forgot_->setCursor(Qt::PointingHandCursor);
    btn_forgot_->setDefault(false);
    btn_forgot_->setAutoDefault(false);
    btn_forgot_->setStyleSheet(QString::fromLatin1(FORGOT_STYLE));
    connect(btn_forgot_, &QPushButton::clicked, this, &LoginDialog::handle_forgot_password);
    layout->addWidget(btn_forgot_, 0, Qt::AlignRight);

    layout->addSpacing(10);

    btn_login_ = new QPushButton(login_button_text(), container);
    btn_login_->setObjectName(QStringLiteral("btn_login"));
    btn_login_->setCursor(Qt::PointingHandCursor);
    btn_login_->setStyleSheet(QString::fromLatin1(LOGIN_STYLE));
    // Makes Enter start the login when the focus is on neither a text field nor an auto-default
    // button.
    btn_login_->setDefault(true);
    connect(btn_login_, &QPushButton::clicked, this, &LoginDialog::handle_login);
    layout->addWidget(btn_login_);

    btn_close_ = new QPushButton(QStringLiteral("Kapat"), container);
    btn_close_->setObjectName(QStringLiteral("btn_close"));
    btn_close_->setCursor(Qt::PointingHandCursor);
    btn_close_->setAutoDefault(false);
    btn_close_->setStyleSheet(QString::fromLatin1(CLOSE_STYLE));
    connect(btn_close_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(btn_close_);

    layout->addStretch();

    // Enter in either field calls the login directly and not through the button, so disabling the
    // button does not stop it; the in_flight_ check in handle_login does.
    connect(txt_username_, &QLineEdit::returnPressed, this, &LoginDialog::handle_login);
    connect(txt_password_, &QLineEdit::returnPressed, this, &LoginDialog::handle_login);
}

LoginDialog::~LoginDialog() {
    // The request cannot be cancelled; let it end (bounded by its time-out) before the
    // process can go away under it. Its result is no longer wanted.
    if (worker_) {
        // Cuts only the connections to this dialog. The worker's own deleteLater connection stays.
        // worker_ is a QPointer and reads null once a finished worker has been deleted, so there
        // is then nothing to wait for.
        disconnect(worker_, nullptr, this, nullptr);
        worker_->wait();
    }
}

QString LoginDialog::API_URL() const {
    return LoginClient(api_base_url_).api_url().toString();
}

// The right padding keeps the text clear of the eye button: it takes 30 px plus a gap of 5 px, so
// the password field asks for 40, while the name field needs only 10.
QString LoginDialog::get_input_style(int padding_right) {
    return QStringLiteral("QLineEdit { padding: 10px; padding-right: %1px; border: 1px solid #ddd;"
                          " border-radius: 8px; background-color: #FDFDFD; font-size: 14px; }"
                          " QLineEdit:focus { border: 1px solid #B8860B;"
                          " background-color: white; }")
        .arg(padding_right);
}

// Draws on a 40 × 40 canvas, twice the 20 px icon size of the button, so the icon is scaled down
// and not up.
QPixmap LoginDialog::create_eye_pixmap(bool is_open, const QColor& color) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QPen outline(color, 2);
    outline.setCapStyle(Qt::RoundCap);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // Two quadratic curves join the corners (4, 20) and (36, 20). A curve reaches only halfway to
    // its control point, so with controls at y 6 and 34 the lids peak at y 13 and 27, which leaves
    // room for the pupil from 16 to 24.
    QPainterPath eye(QPointF(4, 20));
    eye.quadTo(QPointF(20, 6), QPointF(36, 20));
    eye.quadTo(QPointF(20, 34), QPointF(4, 20));
    eye.closeSubpath();
    painter.drawPath(eye);

    if (is_open) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(16, 16, 8, 8));
    } else {
        // A closed eye has no pupil but a stroke from corner to corner, 3 px wide against the
        // outline's 2 so that it stands out.
        QPen slash(color, 3);
        slash.setCapStyle(Qt::RoundCap);
        painter.setPen(slash);
        painter.drawLine(QPointF(8, 32), QPointF(32, 8));
    }
    // Ends the painting before the pixmap is handed out; the painter's destructor would run only
    // after the return value has been formed.
    painter.end();
    return pixmap;
}

QIcon LoginDialog::create_eye_icon(bool is_open, const QColor& color) {
    return QIcon(create_eye_pixmap(is_open, color));
}

// A click flips the checked state before clicked is emitted, so this reads the new state. Calling
// it directly does not flip anything; it only brings echo mode and icon in line with the button.
void LoginDialog::toggle_password_visibility() {
    const bool show = btn_eye_->isChecked();
    txt_password_->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    btn_eye_->setIcon(create_eye_icon(show));
}

void LoginDialog::position_eye_button() {
    // In a field 300 px wide and 44 px high the 30 px button lands at x 265 and y 7, that is 5 px
    // from the right edge and centred vertically.
    btn_eye_->move(txt_password_->width() - btn_eye_->width() - 5,
                   (txt_password_->height() - btn_eye_->height()) / 2);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the field's own resize handling run after the move.
    if (watched == txt_password_ && event->type() == QEvent::Resize) position_eye_button();
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::keyPressEvent(QKeyEvent* event) {
    // A field's Enter has already run the login through returnPressed; letting it reach
    // QDialog would press the default button and run it a second time.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Enter in the two fields is swallowed. Other keys, such as Escape, and Enter elsewhere
    // keep QDialog's handling.
    if (enter && (focusWidget() == txt_username_ || focusWidget() == txt_password_)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginDialog::handle_login() {
    // At most one request at a time; Enter during a request does nothing.
    if (in_flight_) return;

    const QString username = txt_username_->text().trimmed();
    const QString password = txt_password_->text().trimmed();
    // The texts are trimmed first, so a field holding nothing but spaces counts as empty and no
    // request is sent.
    if (username.isEmpty() || password.isEmpty()) {
        CustomMessageBox::show_warning(this, login_texts::empty_fields_title(),
                                       login_texts::empty_fields_text());
        return;
    }

    btn_login_->setText(QStringLiteral("Giriş Yapılıyor..."));
    btn_login_->setEnabled(false);
    // Set before the thread starts and cleared first thing in on_login_finished, so it covers the
    // whole time until the answer has been delivered.
    in_flight_ = true;
    sent_username_ = username;
    sent_password_ = password;

    auto* worker = new LoginWorker(username, password, api_base_url_);
    // 0 means that nobody set a time-out, and the worker then keeps its own default.
    if (request_timeout_ms_ > 0) worker->set_timeout_ms(request_timeout_ms_);
    worker_ = worker;
    // This is the worker's own signal carrying the result, not QThread's signal of the same name.
    // The queued connection makes the slot run from the dialog's event loop, where widgets may be
    // touched.
    connect(worker, &LoginWorker::finished, this, &LoginDialog::on_login_finished,
            Qt::QueuedConnection);
    // QThread's signal comes when the thread's work is over, so the worker is not deleted while it
    // is still running. No parent owns it; this connection is what frees it.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void LoginDialog::restore_login_button() {
    btn_login_->setText(login_button_text());
    btn_login_->setEnabled(true);
}

void LoginDialog::on_login_finished(bool success, const QVariantMap& data, const QString& message) {
    // The state is reset before any message box opens, so each path that returns without accepting
    // leaves a form that can be submitted again.
    in_flight_ = false;
    restore_login_button();

    if (success) {
        try {
            const QVariantMap db_config = data.value(QStringLiteral("db_config")).toMap();
            const QString url = LoginClient::build_mysql_url(db_config);
            // The database comes before the records: when this throws, the shop id, user_data_ and
            // credentials_ are still untouched and the dialog stays open.
            db_manager.init_db(url);
            const UserInfo record = LoginClient::make_user_info(data, sent_username_);
            db_manager.set_shop_id(record.shop_id);
            user_data_ = record;
            credentials_ = LoginClient::make_credentials(sent_username_, sent_password_);
        } catch (const std::exception& e) {
            CustomMessageBox::show_error(this, login_texts::db_error_title(),
                                         login_texts::db_error_text(QString::fromUtf8(e.what())));
            return;
        }
        // Emitted with the records and the database ready but before accept() ends the dialog, so
        // directly connected receivers can already use both.
        emit login_success(user_data_);
        accept();
        return;
    }

    // A missing key gives an invalid QVariant, which reads as false, so an ordinary refusal skips
    // the offer and ends in the warning at the bottom.
    if (data.value(QStringLiteral("offline_mode_available")).toBool()) {
        const std::optional<QString> answer = CustomMessageBox::show_question(
            this, login_texts::offline_title(), login_texts::offline_question(message),
            {login_texts::yes(), login_texts::no()});
        // An empty optional also differs from the yes text, so a box closed without an answer
        // counts as a no.
        if (answer != login_texts::yes()) return;
        try {
            db_manager.init_db(login_texts::offline_db_url());
            // There is no server answer to take a shop id from here, so the offline database is
            // always used with shop 1.
            db_manager.set_shop_id(1);
        } catch (const std::exception& e) {
            CustomMessageBox::show_error(this, login_texts::db_error_title(),
                                         login_texts::db_error_text(QString::fromUtf8(e.what())));
            return;
        }
        // Neither the typed name nor the password goes into the offline records; both are built
        // without them.
        user_data_ = LoginClient::make_offline_user_info();
        credentials_ = LoginClient::make_offline_credentials();
        emit login_success(user_data_);
        accept();
        return;
    }

    // Reached when the login failed and offline mode was not offered; the worker's message is
    // shown as it came.
    CustomMessageBox::show_warning(this, login_texts::failed_title(), message);
}

void LoginDialog::handle_forgot_password() {
    // Only tells the user whom to contact; no request is sent and the fields stay as they are.
    CustomMessageBox::show_info(this, login_texts::forgot_title(), login_texts::forgot_text());
}
