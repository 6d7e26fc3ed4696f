#pragma once

#include "ui/counter_outcome.h"

#include <QThread>

// One job of the counter page on a thread of its own, with that thread's own session, which
// it closes before it reports, whatever happened. Reports once through reported(outcome).
// Not given a parent: the page may go while the server keeps the job waiting, and a running
// thread must not be destroyed; connect QThread::finished to deleteLater.
class CounterWorker : public QThread {
    Q_OBJECT
public:
    CounterWorker(quint64 request, CounterJob job);

signals:
    void reported(const CounterOutcome& outcome);

protected:
    void run() override;

private:
    void work(Session& session, CounterOutcome& out) const;

    quint64 request_;
    CounterJob job_;
};
