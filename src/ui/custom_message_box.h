#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The one dialog through which the program informs, warns and asks the user.
class CustomMessageBox : public QDialog {
    Q_OBJECT
public:
    // What the box says; every kind looks the same, the call site tells them apart.
    enum class Kind { Information, Warning, Error, Question };
    Q_ENUM(Kind)

    // `default_button` is the text Enter presses and that holds the focus when the box
    // opens; when empty or not among the buttons, the last button, which in every set the
    // program asks with ("Evet"/"Hayır", "Evet"/"iptal") is the answer that changes nothing.
    explicit CustomMessageBox(QWidget* parent = nullptr,
                              const QString& title = QStringLiteral("Bildirim"),
                              const QString& message = QString(),
                              Kind icon_type = Kind::Information,
                              const QStringList& buttons = {QStringLiteral("Tamam")},
                              const QString& default_button = QString());

    static int show_info(QWidget* parent, const QString& title, const QString& message);
    static int show_warning(QWidget* parent, const QString& title, const QString& message);
    static int show_error(QWidget* parent, const QString& title, const QString& message);
    // Returns the pressed button's text, or nothing when closed with ✕ or Escape. Enter
    // presses `default_button`, the last button unless told otherwise.
    static std::optional<QString>
    show_question(QWidget* parent, const QString& title, const QString& message,
                  const QStringList& buttons = {QStringLiteral("Evet"), QStringLiteral("Hayır")},
                  const QString& default_button = QString());

    // Test seam: when set, every static show_* asks the answerer instead of running the
    // dialog. It sees the built (unshown) dialog and returns the button text to "press",
    // or nothing to close it as rejected.
    using Answerer = std::function<std::optional<QString>(CustomMessageBox& box)>;
    static void set_answerer(Answerer answerer);
    static void clear_answerer();

    QString title() const { return title_; }
    QString message() const { return message_; }
    Kind icon_type() const { return icon_type_; }
    QStringList buttons() const { return buttons_; }
    QString default_button() const { return default_button_; }
    std::optional<QString> result_btn() const { return result_btn_; }

    void on_btn_click(const QString& text);
    void center_on_parent();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static int run(CustomMessageBox& box);

    QString title_;
    QString message_;
    Kind icon_type_;
    QStringList buttons_;
    QString default_button_;
    std::optional<QString> result_btn_;
    std::optional<QPoint> drag_pos_;
    QPushButton* default_push_ = nullptr;
};
