#include "ui/rate_widget.h"

#include "domain/amount_format.h"
#include "domain/window_rules.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr int MIN_FIT_POINTS = 7;

// Fonts go into the labels' own sheets: the application theme sets a font size on every
// widget, which would override setFont().
QString label_sheet(const char* color, int point_size, bool bold) {
    return QStringLiteral("QLabel { border: none; background: transparent; color: %1; "
                          "font-family: \"Arial\"; font-size: %2pt; font-weight: %3; }")
        .arg(QLatin1String(color))
        .arg(point_size)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}
QString longest_word(const QString& text) {
    QString longest;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.size() > longest.size()) longest = word;
    return longest;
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

    lbl_name_ = new QLabel(this);
    lbl_name_->setAlignment(Qt::AlignCenter);
    lbl_name_->setWordWrap(true);
    lbl_sell_ = new QLabel(this);
    lbl_sell_->setAlignment(Qt::AlignCenter);
    lbl_buy_ = new QLabel(this);
    lbl_buy_->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {lbl_name_, lbl_sell_, lbl_buy_}) {
        l->setTextFormat(Qt::PlainText);
        // The grid decides the tile's width; the fonts shrink to it, not the other way round.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(l);
    }
    // Centred vertically; horizontally the labels span the tile and centre their text.
    layout->insertStretch(0, 1);
    layout->addStretch(1);

    update_data(data);
}

void RateWidget::update_data(const RateEntry& data) {
    // The board makes its tiles before a record with names may have arrived, so every record
    // decides the title again.
    const QString title = window_rules::tile_title(key_, data.name);
    if (title != lbl_name_->text()) {
        lbl_name_->setText(title);
        fit_title_ = Fit{};
    }
    lbl_sell_->setText(format_grouped(data.sell, 2));
    lbl_buy_->setText(QStringLiteral("Alış: ") + format_grouped(data.buy, 2));
    // A longer price may need a smaller font to stay whole.
    apply_font_sizes();
}

void RateWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    apply_font_sizes();
}

void RateWidget::apply_font_sizes() {
    const window_rules::TileFontSizes sizes = window_rules::tile_font_sizes(height());
    // Width inside the frame's border and the layout's margins.
    const int available = width() - 2 * frameWidth() - 10;
    // The title wraps between words, so its longest word must fit; a key like CEYREK_YENI
    // has no place to wrap at all.
    const int title =
        fitted(fit_title_, longest_word(lbl_name_->text()), sizes.title, available, true);
    const int sell = fitted(fit_sell_, lbl_sell_->text(), sizes.sell, available, true);
    const int buy = fitted(fit_buy_, lbl_buy_->text(), sizes.buy, available, false);
    // Re-polishing a sheet is not free; touch only the labels whose size changed.
    if (title != applied_title_) {
        applied_title_ = title;
        lbl_name_->setStyleSheet(label_sheet("#444", title, true));
    }
    if (sell != applied_sell_) {
        applied_sell_ = sell;
        lbl_sell_->setStyleSheet(label_sheet("#D4AF37", sell, true));
    }
    if (buy != applied_buy_) {
        applied_buy_ = buy;
        lbl_buy_->setStyleSheet(label_sheet("#777", buy, false));
    }
}

int RateWidget::fitted(Fit& fit, const QString& text, int rule, int available, bool bold) const {
    if (fit.length == text.size() && fit.available == available && fit.rule == rule)
        return fit.points;
    // A clipped leading digit would show a wrong price, so shrink until the text fits.
    int points = rule;
    while (points > MIN_FIT_POINTS) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(points);
        f.setBold(bold);
        if (QFontMetrics(f).horizontalAdvance(text) <= available) break;
        --points;
    }
    fit = Fit{static_cast<int>(text.size()), available, rule, points};
    return points;
}
