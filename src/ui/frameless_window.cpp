/*
 * Builds the title bar and does the moving and resizing that the system leaves to a window without
 * a frame. The constructor creates the container and the bar, and the methods that change the bar
 * later rely on the label, row and button pointers stored then. A left press starts a resize or a
 * drag, mouse moves carry it out against what was saved at the press, and a release ends it. The
 * geometry decisions come from window_rules, so the handlers here only keep the state between
 * events.
 */
#include "ui/frameless_window.h"

#include "ui/resource_path.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// %1 takes extra declarations for the normal state, %2 the hover background and %3 the hover text
// colour. Callers fill all three in a single arg() call.
const char* const WINDOW_BUTTON_STYLE =
    "QPushButton { background-color: #D4AF37; color: white; border: none; border-radius: 4px; "
    "font-family: \"Segoe UI\"; font-size: 14pt; font-weight: bold; padding: 0px; %1 }"
    "QPushButton:hover { background-color: %2; color: %3; }";

QPushButton* make_title_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Without this a click on the bar would take the keyboard focus away from the field being
    // edited.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

FramelessWindow::FramelessWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowFlags(Qt::FramelessWindowHint);
    // Lets what lies behind the window show outside the container's rounded corners; an opaque
    // window would fill them in as a square.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Velmora"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The available geometry leaves out areas such as the taskbar. Without a primary screen a null
    // rectangle is passed on, and window_rules still decides the geometry.
    setGeometry(window_rules::initial_geometry(screen ? screen->availableGeometry() : QRect()));

    container_ = new QFrame(this);
    container_->setObjectName(QStringLiteral("mainContainer"));
    container_->setStyleSheet(QStringLiteral("QFrame#mainContainer { background-color: white; "
                                             "border: 1px solid #444; border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(container_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_title_bar(container_));
    setCentralWidget(container_);
}

void FramelessWindow::set_title(const QString& shop_name) {
    // The label is set to rich text, so the name has to be escaped: a "<" in it would otherwise be
    // read as the start of a tag.
    title_label_->setText(
        QStringLiteral("<span style=\"color:#EEEEEE; font-weight:600;\">%1</span> "
                       "<span style=\"color:#D4AF37; font-weight:bold;\">— VELMORA</span>")
            .arg(shop_name.toHtmlEscaped()));
}

void FramelessWindow::set_body(QLayout* body) {
    // The cast relies on the constructor having given the container a QVBoxLayout. Stretch 1
    // against the bar's 0 hands all the remaining height to the body.
    static_cast<QVBoxLayout*>(container_->layout())->addLayout(body, 1);
}

QWidget* FramelessWindow::_build_title_bar(QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setFixedHeight(50);
    // The upper corners repeat the container's 12 px radius; square ones would paint over its
    // rounding.
    bar->setStyleSheet(QStringLiteral(
        "QFrame#titleBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #1a1a1a, stop:1 #2d2d2d); border: none; border-bottom: 1px solid #D4AF37; "
        "border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(15, 0, 10, 0);
    row->setSpacing(10);

    // value(0) gives an empty string when no file was found, and the bar is then built without a
    // logo.
    const QString logo_path =
        resource_files({QStringLiteral("web_portal/velmora_logo_final.png")}).value(0);
    if (!logo_path.isEmpty()) {
        auto* logo = new QLabel(bar);
        logo->setObjectName(QStringLiteral("titleLogo"));
        // The radius of 17 px is half of 34, which makes the label a circle. The picture is scaled
        // to fit 24 px, leaving about 5 px around it.
        logo->setFixedSize(34, 34);
        logo->setAlignment(Qt::AlignCenter);
        logo->setStyleSheet(QStringLiteral(
            "QLabel { background-color: white; border-radius: 17px; border: 1px solid #D4AF37; }"));
        logo->setPixmap(
            QPixmap(logo_path).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // As with the title below, a press on the logo falls through to the bar and from there to
        // the window, so the window can be dragged by it.
        logo->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(logo);
    }

    title_label_ = new QLabel(bar);
    title_label_->setObjectName(QStringLiteral("titleLabel"));
    title_label_->setTextFormat(Qt::RichText);
    title_label_->setStyleSheet(QStringLiteral(
        "QLabel { font-family: \"Segoe UI\"; font-size: 15px; background: transparent; }"));
    // Presses on the title must reach the window so that it can be moved by it.
    title_label_->setTextInteractionFlags(Qt::NoTextInteraction);
    title_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_label_);
    // Takes up the spare width, keeping logo and title at the left and the buttons at the right.
    row->addStretch();

    auto* btn_logout = make_title_button(QStringLiteral("ÇIKIŞ YAP"), bar);
    btn_logout->setObjectName(QStringLiteral("btnLogout"));
    btn_logout->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #D4AF37; color: white; font-weight: bold; "
        "font-size: 12px; border: 1px solid #D4AF37; border-radius: 6px; padding: 4px 15px; }"
        "QPushButton:hover { background-color: white; color: #D4AF37; }"));
    // The call is virtual and made at click time, so a subclass's override runs although the
    // connection is made in the base constructor.
    connect(btn_logout, &QPushButton::clicked, this, [this] { on_logout_clicked(); });
    row->addWidget(btn_logout);
    row->addSpacing(15);
    // Kept because later additions to the bar look up the logout button's index in this row.
    title_row_ = row;
    logout_button_ = btn_logout;

    auto* btn_min = make_title_button(QStringLiteral("—"), bar);
    btn_min->setObjectName(QStringLiteral("btnMinimize"));
    btn_min->setStyleSheet(QString::fromLatin1(WINDOW_BUTTON_STYLE)
                               .arg(QStringLiteral("padding-bottom: 5px;"), QStringLiteral("white"),
                                    QStringLiteral("#D4AF37")));
    connect(btn_min, &QPushButton::clicked, this, &QWidget::showMinimized);

    auto* btn_max = make_title_button(QStringLiteral("▢"), bar);
    btn_max->setObjectName(QStringLiteral("btnMaximize"));
    btn_max->setStyleSheet(QString::fromLatin1(WINDOW_BUTTON_STYLE)
                               .arg(QString(), QStringLiteral("white"), QStringLiteral("#D4AF37")));
    connect(btn_max, &QPushButton::clicked, this, &FramelessWindow::toggle_maximize);

    auto* btn_close = make_title_button(QStringLiteral("✕"), bar);
    btn_close->setObjectName(QStringLiteral("btnClose"));
    btn_close->setStyleSheet(
        QString::fromLatin1(WINDOW_BUTTON_STYLE)
            .arg(QString(), QStringLiteral("#dc3545"), QStringLiteral("white")));
    connect(btn_close, &QPushButton::clicked, this, &QWidget::close);

    for (QPushButton* b : {btn_min, btn_max, btn_close}) {
        b->setFixedSize(45, 30);
        row->addWidget(b);
    }
    return bar;
}

void FramelessWindow::add_title_widget(QWidget* widget) {
    widget->setParent(logout_button_->parentWidget());
    // Inserting at the button's current index moves it one place right, so widgets added one after
    // another stand in the order of the calls.
    title_row_->insertWidget(title_row_->indexOf(logout_button_), widget);
}

void FramelessWindow::toggle_maximize() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

Qt::Edges FramelessWindow::get_resize_edge(const QPoint& pos) const {
    return window_rules::resize_edge_at(pos, size(), isMaximized(), RESIZE_BORDER);
}

void FramelessWindow::update_cursor(Qt::Edges edge) {
    setCursor(window_rules::cursor_for_edge(edge));
}

void FramelessWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    // Presses that the child widgets ignore arrive here with the position already mapped to window
    // coordinates, which is what window_rules is given.
    const QPoint pos = event->position().toPoint();
    // Edges are tested before the title area, so a press where the two overlap resizes the window
    // instead of moving it.
    const Qt::Edges edge = get_resize_edge(pos);
    if (edge) {
        resizing_ = true;
        resize_edge_ = edge;
        // While resizing this is the global press point; while dragging it is the pointer's offset
        // inside the window. The two uses cannot clash, since one press starts only one of them.
        drag_position_ = event->globalPosition().toPoint();
        resize_start_geometry_ = geometry();
        event->accept();
        return;
    }
    if (window_rules::is_title_drag_point(pos)) {
        dragging_ = true;
        // With the frame at (400, 280) and a press at (500, 300) the offset is (100, 20). When the
        // pointer reaches (520, 330), the move handler puts the window at (420, 310), so the same
        // spot stays under the pointer.
        drag_position_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (resizing_) {
        // Each step is worked out from the geometry at the press and the total distance since
        // then, so rounding or skipped steps do not add up.
        const QRect wanted = window_rules::resized_geometry(resize_start_geometry_, resize_edge_,
                                                            global - drag_position_);
        // A rectangle below the minimum is dropped as a whole. Applying it with a clamped size
        // could shift the window when its left or top edge is being dragged.
        if (wanted.width() >= minimumWidth() && wanted.height() >= minimumHeight())
            setGeometry(wanted);
        event->accept();
        return;
    }
    // The test is for exactly the left button: with a second button held down as well, the window
    // stays where it is.
    if (dragging_ && event->buttons() == Qt::LeftButton) {
        move(global - drag_position_);
        event->accept();
        return;
    }
    update_cursor(get_resize_edge(event->position().toPoint()));
    QMainWindow::mouseMoveEvent(event);
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    resizing_ = false;
    // Cleared with the flags so that resize_edge() reports no side once the gesture is over.
    resize_edge_ = {};
    update_cursor({});
    QMainWindow::mouseReleaseEvent(event);
}

// The title bar owns the new button through its parent; the caller gets the pointer to connect and
// style it.
QPushButton* FramelessWindow::add_title_button(const QString& text) {
    QPushButton* b = make_title_button(text, logout_button_->parentWidget());
    title_row_->insertWidget(title_row_->indexOf(logout_button_), b);
    return b;
}
