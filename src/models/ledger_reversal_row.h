#pragma once

#include "models/row_mapping.h"

#include <QDateTime>
#include <QString>

// One row of `ledger_reversals`: a customer ledger line that reverses an earlier one. The
// reversed line is named once only (a unique index), so no line is ever reversed twice.
struct LedgerReversalRow {
    qint64 id = 0;
    int shop_id = 1;
    qint64 transaction_id = 0; // the reversing line of `customer_transactions`
    qint64 reverses_id = 0;    // the line it reverses
    QString reason;
    QString user_login;
    QDateTime created_at; // invalid: "now" at insert
};

namespace rows {
template <> const Table<LedgerReversalRow>& table_of<LedgerReversalRow>();
}
