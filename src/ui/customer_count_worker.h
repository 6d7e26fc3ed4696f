#pragma once

#include <QString>
#include <QThread>

// The number of customers a search finds, counted on a thread of its own (with that thread's
// own session, closed whatever happens), so that the list's first page never waits for it.
class CustomerCountWorker : public QThread {
    Q_OBJECT
public:
    CustomerCountWorker(int shop_id, QString search_text, QObject* parent = nullptr);

signals:
    // The count, or -1 with the error's text.
    void counted(qint64 count, const QString& error);

protected:
    void run() override;

private:
    int shop_id_;
    QString search_text_;
};
