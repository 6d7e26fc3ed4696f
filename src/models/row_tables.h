#pragma once

#include "models/audit_entry.h"
#include "models/checkout_snapshot.h"
#include "models/customer.h"
#include "models/customer_transaction.h"
#include "models/ledger_reversal_row.h"
#include "models/operation_key.h"
#include "models/product.h"
#include "models/row_mapping.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "models/sale_return.h"
#include "models/scrap_movement.h"
#include "models/snapshot_line.h"
#include "models/snapshot_rate.h"
#include "models/stock_day_total.h"
#include "models/stock_journal_entry.h"

// The mappings of the row types, in table creation order (referenced tables first): the
// five tables of the shop, the keys that make retried writes happen once, and the price
// snapshot of each checkout; then the audit trail, the journal, the corrections and the
// scrap gold.
namespace rows {

template <> const Table<Product>& table_of<Product>();
template <> const Table<Sale>& table_of<Sale>();
template <> const Table<SaleItem>& table_of<SaleItem>();
template <> const Table<Customer>& table_of<Customer>();
template <> const Table<CustomerTransaction>& table_of<CustomerTransaction>();
template <> const Table<OperationKey>& table_of<OperationKey>();
template <> const Table<CheckoutSnapshot>& table_of<CheckoutSnapshot>();
template <> const Table<SnapshotLine>& table_of<SnapshotLine>();
template <> const Table<SnapshotRate>& table_of<SnapshotRate>();

// Calls f(table_of<Row>()) for each row type, in creation order.
template <class F> void for_each_table(F&& f) {
    f(table_of<Product>());
    f(table_of<Sale>());
    f(table_of<SaleItem>());
    f(table_of<Customer>());
    f(table_of<CustomerTransaction>());
    f(table_of<OperationKey>());
    f(table_of<CheckoutSnapshot>());
    f(table_of<SnapshotLine>());
    f(table_of<SnapshotRate>());
    f(table_of<AuditEntry>());
    f(table_of<StockJournalEntry>());
    f(table_of<SaleReturn>());
    f(table_of<LedgerReversalRow>());
    f(table_of<ScrapMovement>());
    f(table_of<StockDayTotal>());
}

} // namespace rows
