#pragma once

#include "models/row_mapping.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// One row of `audit_log`: who changed what in a shop, with the values before and after. Rows
// are only ever added, in the transaction of the change they describe; nothing updates or
// deletes one. There are no foreign keys: a deleted customer or product keeps its rows.
struct AuditEntry {
    qint64 id = 0;
    int shop_id = 1;
    QDateTime created_at; // the database's clock at the insert
    QString user_login;
    QString user_role;
    QString kind;          // one of the audit_kind codes below
    QString subject_table; // "sales", "products", "customers", "customer_transactions", "staff",
                           // "scrap_gold_movements"
    qint64 subject_id = 0; // the row's id (0 when it has none, e.g. a staff account by name)
    QString subject;       // readable: a barcode and name, a customer's name, a receipt number
    QString before_values; // compact JSON of the changed fields; empty for a new row
    QString after_values;  // compact JSON of the changed fields; empty for a deleted row
};

namespace audit_kind {
inline constexpr const char* CHECKOUT = "CHECKOUT";
inline constexpr const char* STOCK_ENTRY = "STOCK_ENTRY";
inline constexpr const char* COIN_CORRECTION = "COIN_CORRECTION";
inline constexpr const char* PRODUCT_ADD = "PRODUCT_ADD";
inline constexpr const char* PRODUCT_DELETE = "PRODUCT_DELETE";
inline constexpr const char* CUSTOMER_ADD = "CUSTOMER_ADD";
inline constexpr const char* CUSTOMER_EDIT = "CUSTOMER_EDIT";
inline constexpr const char* CUSTOMER_DELETE = "CUSTOMER_DELETE";
inline constexpr const char* LEDGER_LINE = "LEDGER_LINE";
inline constexpr const char* RETURN = "RETURN";
inline constexpr const char* STAFF_CHANGE = "STAFF_CHANGE";
inline constexpr const char* SCRAP_GOLD = "SCRAP_GOLD";

// Every code, in the order the view's kind filter lists them.
QStringList all();

// The Turkish name the view shows for a code; an unknown code shows as itself.
QString label(const QString& kind);
} // namespace audit_kind

// The compact JSON text of a set of fields, as audit rows keep them ("" for none).
QString audit_json(const QJsonObject& fields);

namespace rows {
template <> const Table<AuditEntry>& table_of<AuditEntry>();
}
