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

    // Shows the entry's prices; the title stays as it was made.
    void update_data(const RateEntry& data);

    const QString& key() const { return key_; }
    QLabel* lbl_name() const { return lbl_name_; }
    QLabel* lbl_sell() const { return lbl_sell_; }
    QLabel* lbl_buy() const { return lbl_buy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply_font_sizes(int height);

    QString key_;
    QLabel* lbl_name_;
    QLabel* lbl_sell_;
    QLabel* lbl_buy_;
    int applied_height_ = -1;
};
