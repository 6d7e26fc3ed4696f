#include "ui/page_refresh.h"

#include "database/change_notice.h"

#include <QEvent>
#include <QWidget>

PageRefresh* PageRefresh::watch(QWidget* page, const QStringList& tables,
                                std::function<void()> reload) {
    return new PageRefresh(page, tables, std::move(reload));
}

PageRefresh::PageRefresh(QWidget* page, const QStringList& tables, std::function<void()> reload)
    : QObject(page), page_(page), reload_(std::move(reload)) {
    for (const QString& t : tables)
        tables_.insert(t.toLower());
    // Zero time: every notice already queued is delivered before it fires, so a burst of
    // commits costs one reload.
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &PageRefresh::on_timer);
    connect(&ChangeNotifier::instance(), &ChangeNotifier::changed, this,
            [this](const QStringList& changed, int, quint64 sequence) {
                on_changed(changed, sequence);
            });
    page_->installEventFilter(this);
}

PageRefresh* PageRefresh::of(QWidget* page) {
    return page ? page->findChild<PageRefresh*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PageRefresh::reloaded(QWidget* page) {
    if (PageRefresh* r = of(page)) r->settle();
}

void PageRefresh::settle() {
    timer_.stop();
    stale_ = false;
    covered_ = ChangeNotifier::last_sequence();
}

void PageRefresh::on_changed(const QStringList& tables, quint64 sequence) {
    if (sequence <= covered_) return;
    bool mine = false;
    for (const QString& t : tables)
        mine = mine || tables_.contains(t);
    if (!mine) return;
    if (page_->isVisible()) {
        if (!timer_.isActive()) timer_.start();
    } else {
        stale_ = true;
    }
}

void PageRefresh::on_timer() {
    // Hidden again since the notice: the reload waits for the page to be shown.
    if (!page_->isVisible()) {
        stale_ = true;
        return;
    }
    settle();
    reload_();
}

bool PageRefresh::eventFilter(QObject* watched, QEvent* event) {
    // Deferred like a notice, so that whoever shows the page and reloads it at once (the
    // navigation) can say so and spare a second load.
    if (watched == page_ && event->type() == QEvent::Show && stale_ && !timer_.isActive())
        timer_.start();
    return QObject::eventFilter(watched, event);
}
