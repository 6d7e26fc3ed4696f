#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Keeps a page as fresh as the tables it shows: after a committed change to one of them a
// shown page reloads once per burst of notices, and a hidden one only marks itself stale and
// reloads when it is shown next. Owned by the page.
class PageRefresh : public QObject {
    Q_OBJECT
public:
    // Subscribes `page`; `reload` is the page's own reload operation.
    static PageRefresh* watch(QWidget* page, const QStringList& tables,
                              std::function<void()> reload);

    // The page starts a load of its own (its navigation button, a search, its own write):
    // what every notice queued so far announced is read by that load, so a reload still
    // owed to them is dropped and those notices, when they arrive, cost nothing.
    static void reloaded(QWidget* page);

    // The subscription of `page`, or nullptr.
    static PageRefresh* of(QWidget* page);

    bool is_stale() const { return stale_; }
    bool reload_pending() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageRefresh(QWidget* page, const QStringList& tables, std::function<void()> reload);
    void on_changed(const QStringList& tables, quint64 sequence);
    void on_timer();
    void settle();

    QWidget* page_;
    QSet<QString> tables_;
    std::function<void()> reload_;
    QTimer timer_;
    bool stale_ = false;
    quint64 covered_ = 0; // notices up to this one are read by the last load
};
