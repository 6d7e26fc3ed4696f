/*
 * Builds a frameless dialog with its own title bar and runs it for the static show_* functions.
 * Each of them creates the box on the stack and passes it to run(), which shows it modally or,
 * when an answerer is set, asks that instead. Pressing an answer stores its text and accepts;
 * closing the box rejects and leaves the result empty, which show_question() hands on as no
 * answer. The mouse handlers stand in for the window dragging that a frameless window lacks.
 */
#include "ui/custom_message_box.h"

#include "ui/resource_path.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// One answerer for the whole program, created on first use; setting, clearing and run() all reach
// it through this reference.
CustomMessageBox::Answerer& answerer_slot() {
    static CustomMessageBox::Answerer answerer;
    return answerer;
}

// The logo in web_portal/ of a resource folder, else at its top; a missing one stays silent.
QPixmap find_logo() {
    return resource_pixmap({QStringLiteral("web_portal/velmora_logo_final.png"),
                            QStringLiteral("velmora_logo_final.png")});
}

// The focus rule trades padding for border so a button keeps its size: 1 + 6 and 2 + 5 are both 7
// pixels vertically, 1 + 15 and 2 + 14 both 16 horizontally.
const char FRAME_STYLE[] = R"(
QFrame#MainFrame {
    background-color: #FAFAF5;
    border: 1px solid #D4AF37;
    border-radius: 10px;
}
QLabel {
    color: #333333;
    font-family: "Segoe UI";
    background: transparent;
}
QPushButton {
    background-color: #FFFFFF;
    border: 1px solid #D4AF37;
    border-radius: 5px;
    padding: 6px 15px;
    font-weight: bold;
    color: #333333;
    min-width: 80px;
}
QPushButton:hover {
    background-color: #D4AF37;
    color: #FFFFFF;
}
QPushButton:focus {
    border: 2px solid #B8860B;
    padding: 5px 14px;
}
)";

// Set on the close button itself, so it wins over the frame's button rules. The zero min-width
// undoes their 80 pixels, which would not fit the 24-pixel button.
const char CLOSE_STYLE[] = R"(
QPushButton {
    background: transparent;
    color: #D4AF37;
    font-weight: bold;
    font-size: 16px;
    border: none;
    text-align: right;
    padding: 0px 5px 0px 0px;
    min-width: 0px;
}
QPushButton:hover {
    color: #B8860B;
}
)";

} // namespace

// The button list is settled before the default is chosen from it, which relies on the members'
// declaration order. An empty list becomes "Tamam", so last() has an element to return. With
// "Evet" and "Hayır" and no default named, the default is "Hayır".
CustomMessageBox::CustomMessageBox(QWidget* parent, const QString& title, const QString& message,
                                   Kind icon_type, const QStringList& buttons,
                                   const QString& default_button)
    : QDialog(parent), title_(title), message_(message), icon_type_(icon_type),
      buttons_(buttons.isEmpty() ? QStringList{QStringLiteral("Tamam")} : buttons),
      default_button_(buttons_.contains(default_button) ? default_button : buttons_.last()) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Lets the frame's rounded corners and the shadow show without a rectangular window
    // background; the layout margin below leaves the rim the shadow is drawn in.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title_);
    resize(400, 200);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("MainFrame"));
    frame->setStyleSheet(QString::fromLatin1(FRAME_STYLE));
    auto* shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(Qt::gray));
    frame->setGraphicsEffect(shadow);
    outer->addWidget(frame);

    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* title_bar = new QFrame(frame);
    title_bar->setObjectName(QStringLiteral("TitleBar"));
    title_bar->setFixedHeight(40);
    title_bar->setStyleSheet(
        QStringLiteral("QFrame#TitleBar { background: transparent; border: none;"
                       " border-bottom: 1px solid #E0E0E0; }"));
    auto* title_row = new QHBoxLayout(title_bar);
    title_row->setContentsMargins(15, 0, 10, 0);

    auto* logo_label = new QLabel(title_bar);
    logo_label->setObjectName(QStringLiteral("LogoLabel"));
    const QPixmap logo = find_logo();
    // Without a logo the label stays empty and the title is still shown.
    if (!logo.isNull())
        logo_label->setPixmap(logo.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    title_row->addWidget(logo_label);

    auto* title_label = new QLabel(title_, title_bar);
    title_label->setObjectName(QStringLiteral("TitleLabel"));
    title_label->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 14px; color: #D4AF37;"));
    title_row->addWidget(title_label);
    title_row->addStretch();

    auto* close_button = new QPushButton(QStringLiteral("✕"), title_bar);
    close_button->setObjectName(QStringLiteral("CloseButton"));
    close_button->setFixedSize(24, 24);
    // Push buttons in a dialog are auto-default unless told otherwise, and this one must not
    // become the button Enter presses.
    close_button->setAutoDefault(false);
    // Tab walks the answers only; Escape already does what ✕ does.
    close_button->setFocusPolicy(Qt::NoFocus);
    close_button->setStyleSheet(QString::fromLatin1(CLOSE_STYLE));
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    title_row->addWidget(close_button);
    stack->addWidget(title_bar);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(20, 20, 20, 20);
    auto* message_label = new QLabel(message_, frame);
    message_label->setObjectName(QStringLiteral("MessageLabel"));
    // Markup characters in a message, such as those in a name, appear as written and are not
    // interpreted.
    message_label->setTextFormat(Qt::PlainText);
    message_label->setWordWrap(true);
    message_label->setStyleSheet(QStringLiteral("font-size: 13px;"));
    content->addWidget(message_label);
    stack->addLayout(content);

    auto* button_row = new QHBoxLayout();
    button_row->setContentsMargins(20, 0, 20, 20);
    // A nested layout takes the frame's zero spacing; the buttons must not touch.
    button_row->setSpacing(10);
    button_row->addStretch();
    for (const QString& text : buttons_) {
        auto* button = new QPushButton(text, frame);
        button->setObjectName(QStringLiteral("DialogButton"));
        // Enter presses the focused answer, the default one until Tab moves on; a scanner's
        // Enter typed into an open box so lands on the harmless answer.
        button->setAutoDefault(true);
        // Should two buttons carry the same text, only the first becomes the default.
        const bool is_default = default_push_ == nullptr && text == default_button_;
        button->setDefault(is_default);
        if (is_default) default_push_ = button;
        // The text is captured by value because the loop's reference does not outlive the
        // constructor.
        connect(button, &QPushButton::clicked, this, [this, text] { on_btn_click(text); });
        button_row->addWidget(button);
    }
    stack->addLayout(button_row);

    center_on_parent();

    // A long message needs more than the initial height; the width stays.
    const int needed = outer->totalHeightForWidth(width());
    if (needed > height()) resize(width(), needed);
}

void CustomMessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is given when the box appears, so the default answer has it rather than the first
    // button in Tab order.
    if (default_push_) default_push_->setFocus(Qt::ActiveWindowFocusReason);
}

// The text is stored before accept(), which ends the modal loop after which show_question() reads
// it. The text is not compared with the button list.
void CustomMessageBox::on_btn_click(const QString& text) {
    result_btn_ = text;
    accept();
}

void CustomMessageBox::center_on_parent() {
    QRect area;
    if (QWidget* owner = parentWidget()) {
        // The parent may be a widget deep inside a window, so its top-level window is used, in
        // screen coordinates.
        area = owner->window()->frameGeometry();
    } else {
        QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!scr) return;
        area = scr->availableGeometry();
    }
    QRect box(QPoint(0, 0), size());
    // QRect halves 399 and 199 rounded down for a 400 by 200 box, so around the centre (960, 540)
    // its corner lands at (761, 441).
    box.moveCenter(area.center());
    move(box.topLeft());
}

void CustomMessageBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Remembers where in the window it was grabbed. A press at (500, 300) on a box at (450,
        // 280) stores (50, 20); moving to (520, 310) then puts the box at (470, 290).
        drag_pos_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CustomMessageBox::mouseMoveEvent(QMouseEvent* event) {
    // Moves only while the left button alone is held and a press on the box has started the drag.
    if (drag_pos_ && event->buttons() == Qt::LeftButton) {
        move(event->globalPosition().toPoint() - *drag_pos_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CustomMessageBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) drag_pos_.reset();
    QDialog::mouseReleaseEvent(event);
}

void CustomMessageBox::set_answerer(Answerer answerer) {
    answerer_slot() = std::move(answerer);
}

void CustomMessageBox::clear_answerer() {
    // An empty function tests as false, so run() goes back to showing the dialog.
    answerer_slot() = nullptr;
}

// Both ways return the dialog code, accepted or rejected. The answerer's reply takes the same
// paths as a click or a close, so the stored result is set alike.
int CustomMessageBox::run(CustomMessageBox& box) {
    if (const Answerer& answerer = answerer_slot()) {
        const std::optional<QString> answer = answerer(box);
        if (answer)
            box.on_btn_click(*answer);
        else
            box.reject();
        return box.result();
    }
    return box.exec();
}

int CustomMessageBox::show_info(QWidget* parent, const QString& title, const QString& message) {
    CustomMessageBox box(parent, title, message, Kind::Information);
    return run(box);
}

int CustomMessageBox::show_warning(QWidget* parent, const QString& title, const QString& message) {
    CustomMessageBox box(parent, title, message, Kind::Warning);
    return run(box);
}

int CustomMessageBox::show_error(QWidget* parent, const QString& title, const QString& message) {
    CustomMessageBox box(parent, title, message, Kind::Error);
    return run(box);
}

std::optional<QString> CustomMessageBox::show_question(QWidget* parent, const QString& title,
                                                       const QString& message,
                                                       const QStringList& buttons,
                                                       const QString& default_button) {
    // An empty list is replaced here, before the constructor would turn it into a lone "Tamam", so
    // a question still offers two answers.
    CustomMessageBox box(
        parent, title, message, Kind::Question,
        buttons.isEmpty() ? QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")} : buttons,
        default_button);
    run(box);
    return box.result_btn();
}
