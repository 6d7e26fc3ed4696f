#pragma once

#include "models/staff_credentials.h"
#include "models/user_info.h"
#include "velmora_settings.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;
class LoginWorker;

// Asks for user name and password, logs in on a LoginWorker, opens the shop's database and
// sets the active shop; offers the offline mode when the login service cannot be reached.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr,
                         const QString& api_base_url = QString::fromUtf8(VELMORA_API_BASE_URL));
    ~LoginDialog() override;

    // The login endpoint of this dialog: the base URL followed by "/api_login.php".
    QString API_URL() const;

    // The user info record; empty until the dialog has been accepted.
    const UserInfo& user_data() const { return user_data_; }
    // The login's name and password for the staff requests; empty until accepted. Whoever
    // takes them keeps them only as long as the staff page needs them.
    const StaffCredentials& credentials() const { return credentials_; }

    void handle_login();
    void on_login_finished(bool success, const QVariantMap& data, const QString& message);
    void handle_forgot_password();
    void toggle_password_visibility();
    void position_eye_button();
    static QIcon create_eye_icon(bool is_open, const QColor& color = QColor(0xD4, 0xAF, 0x37));
    static QPixmap create_eye_pixmap(bool is_open, const QColor& color);
    static QString get_input_style(int padding_right);

    // How long a login request may take before it counts as a failure to reach the service
    // (10 s unless changed; tests shorten it).
    void set_request_timeout_ms(int timeout_ms) { request_timeout_ms_ = timeout_ms; }

    // True while a login request is out.
    bool request_in_flight() const { return in_flight_; }

    QLineEdit* txt_username() const { return txt_username_; }
    QLineEdit* txt_password() const { return txt_password_; }
    QPushButton* btn_eye() const { return btn_eye_; }
    QPushButton* btn_forgot() const { return btn_forgot_; }
    QPushButton* btn_login() const { return btn_login_; }
    QPushButton* btn_close() const { return btn_close_; }
    QLabel* logo_label() const { return logo_label_; }

signals:
    void login_success(const UserInfo& record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restore_login_button();

    QString api_base_url_;
    UserInfo user_data_;
    StaffCredentials credentials_;
    QPointer<LoginWorker> worker_;
    bool in_flight_ = false;
    int request_timeout_ms_ = 0; // 0: the client's default
    // What the running request sent; the record is built from these, not from what the
    // fields hold once the answer arrives.
    QString sent_username_;
    QString sent_password_;

    QLabel* logo_label_ = nullptr;
    QLineEdit* txt_username_ = nullptr;
    QLineEdit* txt_password_ = nullptr;
    QPushButton* btn_eye_ = nullptr;
    QPushButton* btn_forgot_ = nullptr;
    QPushButton* btn_login_ = nullptr;
    QPushButton* btn_close_ = nullptr;
};
