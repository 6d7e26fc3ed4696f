#pragma once

// The customer list a page at a time: the rows of queries::customer_list, in its order and
// with its matching, read from where the last page ended, so that the first rows of a search
// over a million customers come at once. The count of all matches is a read of its own.

#include "database/db_connection.h"
#include "models/customer.h"

#include <QVector>
#include <optional>

namespace queries {

inline constexpr int CUSTOMER_PAGE_ROWS = 200;

// Where a page ends: the last row's name and id (the list is ordered by name, then id).
struct CustomerListCursor {
    QString full_name;
    qint64 id = 0;
};

struct CustomerListPage {
    QVector<Customer> rows;
    bool more = false; // rows follow the last one
    std::optional<CustomerListCursor> end() const {
        if (rows.isEmpty()) return std::nullopt;
        return CustomerListCursor{rows.last().full_name, rows.last().id};
    }
};

// At most `limit` customers of customer_list(s, shop_id, search) that come after `after`
// (from the first one without it). Reads id, full_name, current_balance and phone.
CustomerListPage customer_list_page(Session& s, int shop_id, const QString& search,
                                    const std::optional<CustomerListCursor>& after = std::nullopt,
                                    int limit = CUSTOMER_PAGE_ROWS);

// The number of customers customer_list(s, shop_id, search) holds.
qint64 customer_list_count(Session& s, int shop_id, const QString& search);

} // namespace queries
