#include "ui/rate_widget.h"

#include "domain/amount_format.h"
#include "domain/window_rules.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Fonts go into the labels' own sheets: the application theme sets a font size on every
// widget, which would override setFont().
QString label_sheet(const char* color, int point_size, bool bold) {
    return QStringLiteral("QLabel { border: none; background: transparent; color: %1; "
                          "font-family: \"Arial\"; font-size: %2pt; font-weight: %3; }")
        .arg(QLatin1String(color))
        .arg(point_size)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}
} // namespace

RateWidget::RateWidget(const QString& key, const RateEntry& data, QWidget* parent)
    : QFrame(parent), key_(key) {
    setObjectName(QStringLiteral("rateTile"));
    setStyleSheet(QStringLiteral("QFrame#rateTile { background-color: white; "
                                 "border: 1px solid #ccc; border-radius: 6px; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(60);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);

    lbl_name_ = new QLabel(data.name.isEmpty() ? key : data.name, this);
    lbl_name_->setAlignment(Qt::AlignCenter);
    lbl_name_->setWordWrap(true);
    lbl_sell_ = new QLabel(this);
    lbl_sell_->setAlignment(Qt::AlignCenter);
    lbl_buy_ = new QLabel(this);
    lbl_buy_->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {lbl_name_, lbl_sell_, lbl_buy_}) {
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    }

    apply_font_sizes(minimumHeight());
    update_data(data);
}

void RateWidget::update_data(const RateEntry& data) {
    lbl_sell_->setText(format_grouped(data.sell, 2));
    lbl_buy_->setText(QStringLiteral("Alış: ") + format_grouped(data.buy, 2));
}

void RateWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    apply_font_sizes(event->size().height());
}

void RateWidget::apply_font_sizes(int height) {
    const window_rules::TileFontSizes sizes = window_rules::tile_font_sizes(height);
    const window_rules::TileFontSizes old = window_rules::tile_font_sizes(applied_height_);
    // Re-polishing three sheets is not free; skip it when the sizes stay the same.
    if (applied_height_ >= 0 && sizes == old) return;
    applied_height_ = height;
    lbl_name_->setStyleSheet(label_sheet("#444", sizes.title, true));
    lbl_sell_->setStyleSheet(label_sheet("#D4AF37", sizes.sell, true));
    lbl_buy_->setStyleSheet(label_sheet("#777", sizes.buy, false));
}
