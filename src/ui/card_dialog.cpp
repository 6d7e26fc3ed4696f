/*
 * Builds the shell of an entry dialog: a see-through window in which a card holds the logo and the
 * title, stacked in one vertical layout. The constructor leaves that layout open at its lower end.
 * A subclass appends its captions and inputs there and calls add_buttons() last, because the
 * stretch and the button row go below whatever has been added so far; until then the button
 * accessors return null. "İptal" rejects the dialog, while "Kaydet" only calls the subclass's
 * on_save(), so closing after a save is left to that method.
 */
#include "ui/card_dialog.h"

#include "ui/resource_path.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Room on each side of the card for its shadow, which cannot be drawn outside the window: a 400 x
// 500 window holds a 380 x 480 card.
constexpr int CARD_INSET = 10;
constexpr int LOGO_SIZE = 80;

} // namespace

CardDialog::CardDialog(QWidget* parent, const QString& title, QSize window, int title_px)
    : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Lets the desktop show through around the rounded corners and under the shadow; without it
    // the card would sit in an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    // The card gets its geometry once, below, and no layout ties it to the window, so a resize
    // would leave it behind.
    setFixedSize(window);
    setWindowTitle(title);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    card->setGeometry(CARD_INSET, CARD_INSET, window.width() - 2 * CARD_INSET,
                      window.height() - 2 * CARD_INSET);
    card->setStyleSheet(QStringLiteral(
        "QFrame#card { background-color: white; border-radius: 12px; border: 1px solid #ddd; }"
        // The theme's page colour stays off the card's captions.
        "QFrame#card QLabel { background: transparent; border: none; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 80));
    card->setGraphicsEffect(shadow);

    fields_ = new QVBoxLayout(card);
    fields_->setContentsMargins(20, 30, 20, 30);
    fields_->setSpacing(15);

    logo_label_ = new QLabel(card);
    logo_label_->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap = resource_pixmap({QStringLiteral("web_portal/velmora_logo_final.png")});
    if (!pixmap.isNull()) {
        // The size is a bounding box, not the result: a 200 x 100 image becomes 80 x 40.
        logo_label_->setPixmap(
            pixmap.scaled(LOGO_SIZE, LOGO_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        logo_label_->setText(QStringLiteral("VELMORA"));
        logo_label_->setStyleSheet(
            QStringLiteral("font-weight: bold; font-size: 24px; color: #D4AF37; border: none;"));
    }
    fields_->addWidget(logo_label_);

    title_label_ = new QLabel(title, card);
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: %1px; color: #333; border: none;")
            .arg(title_px));
    fields_->addWidget(title_label_);
}

// `widget` is the selector of both rules, and `extra` holds further declarations for the unfocused
// rule, which stay in force under focus unless that rule overrides them. An invalid field keeps
// its red border while focused, so the mark does not vanish as the user goes to correct it.
QString CardDialog::input_style(const QString& widget, bool invalid, const QString& extra) {
    return QStringLiteral("%1 { border: 1px solid %2; border-radius: 6px; background-color: "
                          "#f9f9f9; font-size: 14px; padding: 0 8px; %3}"
                          "%1:focus { border: 1px solid %4; background-color: white; }")
        .arg(widget, invalid ? QStringLiteral("#ff0000") : QStringLiteral("#ccc"), extra,
             invalid ? QStringLiteral("#ff0000") : QStringLiteral("#D4AF37"));
}

void CardDialog::add_caption(const QString& text) {
    // The layout's parent widget is the card, so the caption falls under the card's style sheet.
    auto* caption = new QLabel(text, fields_->parentWidget());
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: #666; border: none;"));
    fields_->addWidget(caption);
}

void CardDialog::add_buttons(const QString& save_color, const QString& save_hover) {
    // Takes up the spare height, which keeps the buttons at the bottom however few fields there
    // are.
    fields_->addStretch();
    auto* row = new QHBoxLayout;
    QWidget* card = fields_->parentWidget();
    btn_cancel_ = new QPushButton(QStringLiteral("İptal"), card);
    btn_cancel_->setFixedHeight(40);
    btn_cancel_->setCursor(Qt::PointingHandCursor);
    btn_cancel_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #f0f0f0; color: #555; border: none; "
                       "border-radius: 6px; font-size: 14px; }"
                       "QPushButton:hover { background-color: #e0e0e0; }"));
    btn_save_ = new QPushButton(QStringLiteral("Kaydet"), card);
    btn_save_->setFixedHeight(40);
    btn_save_->setCursor(Qt::PointingHandCursor);
    btn_save_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; "
                       "font-size: 14px; border: none; border-radius: 6px; }"
                       "QPushButton:hover { background-color: %2; }")
            .arg(save_color, save_hover));
    // Enter in a field saves; without this the dialog would make its first button, "İptal",
    // the default and Enter would throw the entry away.
    btn_cancel_->setAutoDefault(false);
    btn_save_->setDefault(true);
    row->addWidget(btn_cancel_);
    row->addWidget(btn_save_);
    fields_->addLayout(row);
    connect(btn_cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_save_, &QPushButton::clicked, this, [this] { on_save(); });
}
