#pragma once

#include "models/customer.h"

#include <QString>
#include <QThread>
#include <QVector>

// One load of the customer list on a thread of its own, with that thread's own session,
// which it closes whatever happens.
//
// Its result signal is called `finished` like the thread's own end notice, which it
// overloads: connect &CustomerLoaderWorker::finished for the result and &QThread::finished
// for the end of the thread.
class CustomerLoaderWorker : public QThread {
    Q_OBJECT
public:
    CustomerLoaderWorker(int shop_id, QString search_text, QObject* parent = nullptr);

    const QString& search_text() const { return search_text_; }

signals:
    // The customers of the shop whose names contain the search text, by name, and an error
    // text that is empty on success (the list is then empty).
    void finished(const QVector<Customer>& data, const QString& error);

protected:
    void run() override;

private:
    int shop_id_;
    QString search_text_;
};
