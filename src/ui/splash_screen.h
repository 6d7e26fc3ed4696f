#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// The branded window shown while the program starts: round logo, brand name, a status text
// and a thin progress bar that counts to 100 (or holds at 95 until its owner closes it).
class VelmoraSplash : public QWidget {
    Q_OBJECT
public:
    explicit VelmoraSplash(QWidget* parent = nullptr);

    // Shows the window and starts counting, one step every `speed` ms.
    void start_loading(int speed = 30, bool auto_close = true);
    // One step of the count.
    void loading_animation();

    int counter() const { return counter_; }
    bool auto_close() const { return auto_close_; }
    QTimer* timer() const { return timer_; }
    QLabel* status_label() const { return status_label_; }
    QProgressBar* progress() const { return progress_; }
    QLabel* logo_label() const { return logo_label_; }
    QLabel* title_label() const { return title_label_; }

    // The logo file from the program's resource folders (ui/resource_path.h); empty when
    // there is none.
    static QString logo_path();
    // The 160 × 160 round badge: the image covering the circle, centred, with a gold ring.
    static QPixmap make_logo_badge(const QPixmap& source);

signals:
    void finished();

private:
    int counter_ = 0;
    bool auto_close_ = true;
    QTimer* timer_ = nullptr;
    QLabel* status_label_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* logo_label_ = nullptr;
    QLabel* title_label_ = nullptr;
};
