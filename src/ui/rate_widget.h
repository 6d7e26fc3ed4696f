#pragma once

#include "models/rates_record.h"

#include <QFrame>
#include <QString>

class QLabel;

// One tile of the rate board: the rate's title with its selling and buying price.
class RateWidget : public QFrame {
    Q_OBJECT
public:
    RateWidget(const QString& key, const RateEntry& data, QWidget* parent = nullptr);

    // Shows the entry's prices and takes its name as the title (the key when it has none).
    void update_data(const RateEntry& data);

    const QString& key() const { return key_; }
    QLabel* lbl_name() const { return lbl_name_; }
    QLabel* lbl_sell() const { return lbl_sell_; }
    QLabel* lbl_buy() const { return lbl_buy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sizes from the tile's height, shrunk where a price would not fit the tile's width.
    void apply_font_sizes();

    QString key_;
    QLabel* lbl_name_;
    QLabel* lbl_sell_;
    QLabel* lbl_buy_;
    // The last fit of each label. Digits share one advance in the fonts used, so a price of
    // the same length, width and height fits the same; this keeps shaping out of updates.
    struct Fit {
        int length = -1;
        int available = -1;
        int rule = -1;
        int points = 0;
    };
    int fitted(Fit& fit, const QString& text, int rule, int available, bool bold) const;
    Fit fit_title_;
    Fit fit_sell_;
    Fit fit_buy_;
    int applied_title_ = -1;
    int applied_sell_ = -1;
    int applied_buy_ = -1;
};
