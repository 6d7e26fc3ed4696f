#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;

// The one dialog through which the program informs, warns and asks the user.
class CustomMessageBox : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* Information = "Information";
    static constexpr const char* Warning = "Warning";
    static constexpr const char* Error = "Error";
    static constexpr const char* Question = "Question";

    explicit CustomMessageBox(QWidget* parent = nullptr,
                              const QString& title = QStringLiteral("Bildirim"),
                              const QString& message = QString(),
                              const QString& icon_type = QString::fromLatin1(Information),
                              const QStringList& buttons = {QStringLiteral("Tamam")});

    static int show_info(QWidget* parent, const QString& title, const QString& message);
    static int show_warning(QWidget* parent, const QString& title, const QString& message);
    static int show_error(QWidget* parent, const QString& title, const QString& message);
    // Returns the pressed button's text, or nothing when closed with ✕ or Escape.
    static std::optional<QString>
    show_question(QWidget* parent, const QString& title, const QString& message,
                  const QStringList& buttons = {QStringLiteral("Evet"), QStringLiteral("Hayır")});

    // Test seam: when set, every static show_* asks the answerer instead of running the
    // dialog. It sees the built (unshown) dialog and returns the button text to "press",
    // or nothing to close it as rejected.
    using Answerer = std::function<std::optional<QString>(CustomMessageBox& box)>;
    static void set_answerer(Answerer answerer);
    static void clear_answerer();

    QString title() const { return title_; }
    QString message() const { return message_; }
    QString icon_type() const { return icon_type_; }
    QStringList buttons() const { return buttons_; }
    std::optional<QString> result_btn() const { return result_btn_; }

    void on_btn_click(const QString& text);
    void center_on_parent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static int run(CustomMessageBox& box);

    QString title_;
    QString message_;
    QString icon_type_;
    QStringList buttons_;
    std::optional<QString> result_btn_;
    std::optional<QPoint> drag_pos_;
};
