#pragma once

#include "database/db_connection.h"
#include "models/audit_entry.h"
#include "models/audit_filter.h"
#include "models/customer.h"
#include "models/customer_transaction.h"
#include "models/product.h"
#include "models/sale.h"

#include <QHash>

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVector>

// The audit trail: one `audit_log` row per write of the program, added in the write's own
// transaction by the data-layer function that makes the change. There is deliberately no
// operation that updates or deletes a row, and the table's triggers refuse both.
namespace audit_trail {

inline constexpr const char* TABLE = "audit_log";
// The message both databases give for a refused change of a row.
inline constexpr const char* REFUSAL = "audit_log is append-only: its rows cannot be changed";

// Adds the triggers that refuse UPDATE and DELETE on audit_log (after init_db made the
// table). A server that refuses to create them gets a console line; the program itself never
// changes a row either way.
void create_guards(Session& s);

// Whether both triggers are in place.
bool guards_exist(Session& s);

// Adds one row for a change of `subject_table` row `subject_id` in the session's shop (or
// `shop_id` when given), by the session's user, at the database's time. Joins the session's
// open transaction, so the row stands or falls with the change. Returns the row's id.
qint64 record_audit(Session& s, const QString& kind, const QString& subject_table,
                    qint64 subject_id, const QString& subject, const QJsonObject& before,
                    const QJsonObject& after, int shop_id = 0);

// The rows of the program's writes, each in the write's transaction.

// A stored checkout: the sale, its line count and the counted pieces' stock under the lock
// before it and after it (only the pieces whose count moved are kept).
void audit_checkout(Session& s, const Sale& sale, qsizetype line_count,
                    const QHash<qint64, int>& stock_before, const QHash<qint64, int>& stock_after);
// A new product row (a stock entry, a coin or an unlabelled piece), with its stored fields.
void audit_product_added(Session& s, const QString& kind, const Product& product);
// A coin count corrected from `before` to `after` pieces on product `product_id`.
void audit_coin_correction(Session& s, qint64 product_id, const QString& barcode,
                           const QString& coin_name, int before, int after);
// A product about to be deleted: its whole row as it is now (call before the DELETE).
void audit_product_delete(Session& s, qint64 product_id);
// A customer just inserted.
void audit_customer_added(Session& s, const Customer& customer);
// The fields of a customer an edit may change, read under the row lock (empty when gone).
QJsonObject customer_edit_fields(Session& s, qint64 customer_id);
// A customer edited: the fields before (customer_edit_fields) and as stored now; only the
// changed ones are kept.
void audit_customer_edit(Session& s, qint64 customer_id, const QJsonObject& before);
// A customer about to be deleted: the whole row and its transaction count (before the DELETE).
void audit_customer_delete(Session& s, qint64 customer_id);
// A ledger line just stored, after its balance change; a lira line keeps the balance before
// and after.
void audit_ledger_line(Session& s, const CustomerTransaction& line);
// A return of a stored sale or buy-back: what came back (product id -> quantity), the stock
// before and after, the original and the reason.
void audit_return(Session& s, const Sale& ret, qint64 original_id, const QString& reason,
                  const QMap<qint64, int>& quantities, const QHash<qint64, int>& stock_before,
                  const QHash<qint64, int>& stock_after);
// A staff account change the vendor's service answered OK: "add", "delete" or "role".
void audit_staff_change(Session& s, const QString& action, const QString& account,
                        const QJsonObject& before, const QJsonObject& after);

// One page of the filter's rows, newest first (by time, then by id).
QVector<AuditEntry> audit_entries(Session& s, const AuditFilter& filter);

// The logins that wrote rows of the shop, sorted, for the view's user filter.
QStringList audit_users(Session& s, int shop_id);

} // namespace audit_trail
