/*
 * Describes the two tables that record corrections: a return sale tied to the sale it takes back,
 * and a ledger line tied to the one it reverses. Each row is a link between two ids with a
 * mandatory reason, and in both tables a unique column limits how often one side of the link may
 * appear. Each mapping is a function-local static, built on first use and then shared by
 * reference.
 */
#include "models/ledger_reversal_row.h"
#include "models/sale_return.h"

namespace rows {

using enum SqlType;

template <> const Table<SaleReturn>& table_of<SaleReturn>() {
    // return_sale_id is unique but returned_sale_id only indexed, so one sale may be returned in
    // parts: returns 9 and 12 of sale 7 give the pairs (9, 7) and (12, 7), while a second row for
    // return 9 is refused.
    static const Table<SaleReturn> t = {
        "sale_returns",
        {
            {.name = "id", .type = Id, .member = &SaleReturn::id, .not_null = true},
            {.name = "shop_id", .type = Integer, .member = &SaleReturn::shop_id, .not_null = true},
            {.name = "return_sale_id",
             .type = Integer,
             .member = &SaleReturn::return_sale_id,
             .not_null = true,
             .references = "sales",
             .unique = true},
            {.name = "returned_sale_id",
             .type = Integer,
             .member = &SaleReturn::returned_sale_id,
             .not_null = true,
             .indexed = true,
             .references = "sales"},
            {.name = "reason",
             .type = Text,
             .member = &SaleReturn::reason,
             .max_length = 255,
             .not_null = true,
             .label = "İade Nedeni"},
            {.name = "user_login",
             .type = Text,
             .member = &SaleReturn::user_login,
             .max_length = 100,
             .label = "Kullanıcı"},
            {.name = "created_at", .type = DateTime, .member = &SaleReturn::created_at},
        }};
    return t;
}

// No foreign keys to the ledger: deleting a customer deletes the customer's lines.
template <> const Table<LedgerReversalRow>& table_of<LedgerReversalRow>() {
    static const Table<LedgerReversalRow> t = {
        "ledger_reversals",
        {
            {.name = "id", .type = Id, .member = &LedgerReversalRow::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &LedgerReversalRow::shop_id,
             .not_null = true},
            {.name = "transaction_id",
             .type = Integer,
             .member = &LedgerReversalRow::transaction_id,
             .not_null = true,
             .indexed = true},
            {.name = "reverses_id",
             .type = Integer,
             .member = &LedgerReversalRow::reverses_id,
             .not_null = true,
             .unique = true},
            {.name = "reason",
             .type = Text,
             .member = &LedgerReversalRow::reason,
             .max_length = 255,
             .not_null = true,
             .label = "Düzeltme Nedeni"},
            {.name = "user_login",
             .type = Text,
             .member = &LedgerReversalRow::user_login,
             .max_length = 100,
             .label = "Kullanıcı"},
            {.name = "created_at", .type = DateTime, .member = &LedgerReversalRow::created_at},
        }};
    return t;
}

} // namespace rows
