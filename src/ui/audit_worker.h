#pragma once

#include "models/audit_entry.h"
#include "models/audit_filter.h"

#include <QStringList>
#include <QThread>
#include <QVector>

// One page of the audit trail read on a thread of its own, with that thread's own session,
// which it closes whatever happens. A first page (no cursor) also reads the logins of the
// shop's rows for the user filter.
//
// Its result signal is called `finished` like the thread's own end notice, which it
// overloads: connect &AuditWorker::finished for the result and &QThread::finished for the end
// of the thread.
class AuditWorker : public QThread {
    Q_OBJECT
public:
    explicit AuditWorker(const AuditFilter& filter, QObject* parent = nullptr);

    const AuditFilter& filter() const { return filter_; }

signals:
    // The page's rows, newest first; the logins (first pages only); an error text that is
    // empty on success.
    void finished(const QVector<AuditEntry>& rows, const QStringList& users, const QString& error);

protected:
    void run() override;

private:
    AuditFilter filter_;
};
