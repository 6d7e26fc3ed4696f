/*
 * Shows a frameless start-up window with a logo badge, a status line and a thin progress bar. The
 * constructor builds the widgets; start_loading() centres and shows the window and starts the
 * timer that drives loading_animation(). Bar and messages follow a tick counter, not work actually
 * done. With auto_close the counter runs to 100, finished() is emitted and the window closes;
 * without it the bar holds just short of the end.
 */
#include "ui/splash_screen.h"

#include "ui/resource_path.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int BADGE_SIZE = 160;
constexpr int HOLD_AT = 95;
const char LOGO_FILE[] = "velmora_logo_final.png";

// Rounds down also for negative offsets (an image larger than the badge).
int floor_half(int value) {
    // Integer division truncates towards zero, so -53 / 2 would give -26; this form gives -((53 +
    // 1) / 2) = -27.
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}
} // namespace

VelmoraSplash::VelmoraSplash(QWidget* parent) : QWidget(parent) {
    setFixedSize(450, 350);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Window);
    // Lets the desktop show through around the frame's rounded corners and under its shadow.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    // The margin leaves space inside the window for the shadow, which is drawn outside the frame.
    outer->setContentsMargins(10, 10, 10, 10);

    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("SplashContainer"));
    container->setStyleSheet(QStringLiteral(
        "QFrame#SplashContainer { background-color: #FFFFFF; border: 1px solid #E0E0E0;"
        " border-radius: 12px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(container);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 50));
    container->setGraphicsEffect(shadow);
    outer->addWidget(container);

    auto* layout = new QVBoxLayout(container);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(10);
    layout->addStretch();

    logo_label_ = new QLabel(container);
    logo_label_->setAlignment(Qt::AlignCenter);
    logo_label_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // Without a readable logo the label stays empty and the splash still opens.
    const QString path = logo_path();
    if (!path.isEmpty()) {
        const QPixmap source(path);
        if (!source.isNull()) logo_label_->setPixmap(make_logo_badge(source));
    }
    layout->addWidget(logo_label_, 0, Qt::AlignCenter);

    title_label_ = new QLabel(QStringLiteral("VELMORA"), container);
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setStyleSheet(QStringLiteral(
        "color: #B8860B; font-size: 32px; font-weight: 800; letter-spacing: 5px;"
        " font-family: 'Times New Roman', serif; margin-top: 5px; background: transparent;"
        " border: none;"));
    layout->addWidget(title_label_);

    layout->addSpacing(15);

    status_label_ = new QLabel(QStringLiteral("Sistem başlatılıyor..."), container);
    status_label_->setAlignment(Qt::AlignCenter);
    status_label_->setStyleSheet(
        QStringLiteral("color: #666; font-size: 12px; background: transparent; border: none;"));
    layout->addWidget(status_label_);

    progress_ = new QProgressBar(container);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    progress_->setStyleSheet(QStringLiteral(
        "QProgressBar { background-color: #F0F0F0; border: none; border-radius: 1px; }"
        "QProgressBar::chunk { background-color: #D4AF37; border-radius: 1px; }"));
    layout->addWidget(progress_);

    layout->addStretch();

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &VelmoraSplash::loading_animation);
}

void VelmoraSplash::start_loading(int speed, bool auto_close) {
    // Without this the window system may put the splash in a corner of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The rectangle is centred on the part of the screen not taken by panels, and its top-left
        // corner is then used for move().
        QRect box = frameGeometry();
        box.moveCenter(screen->availableGeometry().center());
        move(box.topLeft());
    }
    show();
    auto_close_ = auto_close;
    // speed is the interval in milliseconds between ticks, each worth one percent: at 20, a full
    // run takes about two seconds.
    timer_->start(speed);
}

void VelmoraSplash::loading_animation() {
    // Holding at HOLD_AT leaves the timer running and finished() unsent, so in this mode the
    // window does not close by itself.
    if (!auto_close_ && counter_ >= HOLD_AT) {
        status_label_->setText(QStringLiteral("Veriler hazırlanıyor..."));
        return;
    }
    ++counter_;
    progress_->setValue(counter_);
    // The cases match exact values, which works because the counter rises by one per tick. A
    // larger step could jump over a message.
    switch (counter_) {
    case 10:
        status_label_->setText(QStringLiteral("Modüller yükleniyor..."));
        break;
    case 30:
        status_label_->setText(QStringLiteral("Veritabanı bağlantısı kontrol ediliyor..."));
        break;
    case 60:
        status_label_->setText(QStringLiteral("Güvenlik protokolleri hazırlanıyor..."));
        break;
    case 85:
        status_label_->setText(QStringLiteral("Arayüz oluşturuluyor..."));
        break;
    default:
        break;
    }
    // The timer stops before the signal goes out, so a slot that runs its own event loop gets no
    // further ticks.
    if (counter_ >= 100) {
        timer_->stop();
        emit finished();
        if (auto_close_) close();
    }
}

QString VelmoraSplash::logo_path() {
    return resource_files({QString::fromLatin1(LOGO_FILE)}).value(0);
}

QPixmap VelmoraSplash::make_logo_badge(const QPixmap& source) {
    // Expanding makes the shorter side fit the badge and lets the longer one overshoot: a 400x300
    // image becomes 213x160, leaving no gaps inside the circle.
    const QPixmap scaled = source.scaled(BADGE_SIZE, BADGE_SIZE, Qt::KeepAspectRatioByExpanding,
                                         Qt::SmoothTransformation);
    QPixmap badge(BADGE_SIZE, BADGE_SIZE);
    // A new pixmap has undefined contents, and the corners outside the circle are never painted
    // over.
    badge.fill(Qt::transparent);

    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, BADGE_SIZE, BADGE_SIZE);
    painter.setClipPath(circle);
    // Centres the image by shifting it by half the excess. At 213 pixels wide the offset is
    // floor_half(160 - 213) = -27, so 27 pixels fall off on the left and 26 on the right.
    painter.drawPixmap(floor_half(BADGE_SIZE - scaled.width()),
                       floor_half(BADGE_SIZE - scaled.height()), scaled);

    QPen ring(QColor(0xD4, 0xAF, 0x37));
    ring.setWidth(4);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the outline, two pixels to each side. An ellipse inset by 2 and 156 across
    // therefore puts the ring's outer edge on the badge's border; these numbers must follow
    // BADGE_SIZE and the ring width.
    painter.drawEllipse(2, 2, 156, 156);
    // Ends painting before the pixmap is handed back, as it should not be copied while a painter
    // is active on it.
    painter.end();
    return badge;
}
