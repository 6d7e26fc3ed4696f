#pragma once

#include "database/customer_list_page.h"
#include "models/customer.h"

#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>
#include <optional>

// What the customer list asks of its loader: a page of a search, or the number of matches.
struct CustomerListRequest {
    quint64 serial = 0; // the page's load counter when asked
    int shop_id = 0;
    QString search;
    std::optional<queries::CustomerListCursor> after; // the page after this row
    bool count = false;
};

struct CustomerListResult {
    quint64 serial = 0;
    bool count = false;
    bool first_page = false; // a page from the start of the list
    QString search;
    QVector<Customer> rows; // a page: by name
    bool more = false;      // a page: rows follow
    qint64 total = -1;      // a count
    QString error;          // empty on success (the page is then empty, the count -1)
};
Q_DECLARE_METATYPE(CustomerListResult)

// Reads the customer list on a thread of its own, with that thread's own session, which it
// closes when the thread ends, whatever happens.
//
// A connection to a server takes longer to open (TLS, login) than a page takes to read, so the
// loader stays and keeps its connection for the page's next request: offer() hands one to a
// loader that is waiting. A busy loader is never handed another; the page starts a new one and
// retires the busy one, which ends once its answer is out. So a read held up on the server never
// delays a newer one.
//
// Its result signal is called `finished` like the thread's own end notice, which it
// overloads: connect &CustomerLoaderWorker::finished for the result and &QThread::finished
// for the end of the thread.
class CustomerLoaderWorker : public QThread {
    Q_OBJECT
public:
    explicit CustomerLoaderWorker(CustomerListRequest first, QObject* parent = nullptr);

    // Takes the next request when the loader is waiting for one; false when it is busy or
    // retired.
    bool offer(const CustomerListRequest& next);
    // The thread ends once the request it works on (if any) is answered.
    void retire();

signals:
    void finished(const CustomerListResult& result);

protected:
    void run() override;

private:
    CustomerListRequest first_;
    QMutex mutex_;
    QWaitCondition wake_;
    std::optional<CustomerListRequest> next_;
    bool busy_ = true;
    bool retired_ = false;
};
