#pragma once

#include "database/customer_list_page.h"
#include "models/customer.h"

#include <QString>
#include <QThread>
#include <QVector>
#include <optional>

// One page of the customer list, read on a thread of its own with that thread's own session,
// which it closes whatever happens.
//
// Its result signal is called `finished` like the thread's own end notice, which it
// overloads: connect &CustomerLoaderWorker::finished for the result and &QThread::finished
// for the end of the thread.
class CustomerLoaderWorker : public QThread {
    Q_OBJECT
public:
    // The first page of the search, or the one after `after`.
    CustomerLoaderWorker(int shop_id, QString search_text,
                         std::optional<queries::CustomerListCursor> after = std::nullopt,
                         QObject* parent = nullptr);

    const QString& search_text() const { return search_text_; }
    bool first_page() const { return !after_; }

signals:
    // The page's customers by name, whether more follow, and an error text that is empty on
    // success (the page is then empty).
    void finished(const QVector<Customer>& data, bool more, const QString& error);

protected:
    void run() override;

private:
    int shop_id_;
    QString search_text_;
    std::optional<queries::CustomerListCursor> after_;
};
