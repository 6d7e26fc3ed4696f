#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Tells the pages which tables a committed write changed, so that what they show follows
// the data without anyone wiring one page to another. The data layer publishes after every
// successful commit (and after a write that runs outside a transaction), never before and
// never for a rollback; `changed` is always emitted on the UI (application) thread, queued,
// whichever thread committed.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    static ChangeNotifier& instance();

    // Queues one notice naming `tables` and the shop they belong to. Any thread. Nothing is
    // sent for an empty set, or before the application object exists.
    static void publish(const QSet<QString>& tables);

    // The number of the last notice queued (0: none yet). Notices are numbered in the order
    // they are queued; a page that starts a load reads what every notice up to this one
    // announced.
    static quint64 last_sequence();

    // The shop a notice names: the active shop of the data layer.
    static int notice_shop_id();

    // The table an INSERT, UPDATE, DELETE or REPLACE statement writes, in lower case, read
    // from the statement's head; empty for anything else (reads, DDL, transaction control).
    static QString written_table(const QString& sql);

signals:
    // `tables` sorted, in lower case; `sequence` as last_sequence() gave it when queued.
    void changed(const QStringList& tables, int shop_id, quint64 sequence);

private:
    ChangeNotifier() = default;
};
