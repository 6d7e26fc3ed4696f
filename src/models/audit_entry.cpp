/*
 * Gives audit rows their texts and their place in the database. One constant array pairs each
 * stored kind code with a Turkish label; the code list and the label lookup both walk it, so an
 * entry added there reaches both. Changed fields are turned into JSON text here, and the mapping
 * at the end ties AuditEntry to the `audit_log` table.
 */
#include "models/audit_entry.h"

#include <QJsonDocument>

namespace audit_kind {

namespace {

struct KindName {
    const char* code;
    const char* label; // UTF-8
};

// The order here is what all() returns. A code declared in the header but left out here would be
// absent from that list and shown raw, e.g. "SCRAP_GOLD".
const KindName KINDS[] = {
    {CHECKOUT, "Satış / Alış"},
    {RETURN, "İade"},
    {STOCK_ENTRY, "Stok Girişi"},
    {COIN_CORRECTION, "Sarrafiye Düzeltme"},
    {PRODUCT_ADD, "Ürün Ekleme"},
    {PRODUCT_DELETE, "Ürün Silme"},
    {CUSTOMER_ADD, "Müşteri Ekleme"},
    {CUSTOMER_EDIT, "Müşteri Düzenleme"},
    {CUSTOMER_DELETE, "Müşteri Silme"},
    {LEDGER_LINE, "Cari Hareket"},
    {STAFF_CHANGE, "Personel Değişikliği"},
    {SCRAP_GOLD, "Hurda Altın"},
};

} // namespace

QStringList all() {
    QStringList out;
    for (const KindName& k : KINDS)
        out << QString::fromLatin1(k.code);
    return out;
}

QString label(const QString& kind) {
    for (const KindName& k : KINDS)
        if (kind == QLatin1String(k.code)) return QString::fromUtf8(k.label);
    return kind;
}

} // namespace audit_kind

QString audit_json(const QJsonObject& fields) {
    // QJsonDocument would write an empty object as "{}"; returning early keeps the text empty,
    // which is how a row marks a missing before or after side.
    if (fields.isEmpty()) return {};
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

namespace rows {

using enum SqlType;

// Indexed for the view: every read is one shop's, newest first, optionally of one user or one
// kind; the index's trailing time keeps each of them in reading order.
template <> const Table<AuditEntry>& table_of<AuditEntry>() {
    // subject holds a barcode of 50 and a name of 200 characters, with 5 to spare for what joins
    // them. The two JSON columns have no max_length, so they are TEXT and check_lengths skips them
    // whatever their size.
    static const Table<AuditEntry> t = {
        "audit_log",
        {
            {.name = "id", .type = Id, .member = &AuditEntry::id, .not_null = true},
            {.name = "shop_id", .type = Integer, .member = &AuditEntry::shop_id, .not_null = true},
            {.name = "created_at",
             .type = DateTime,
             .member = &AuditEntry::created_at,
             .not_null = true},
            {.name = "user_login",
             .type = Text,
             .member = &AuditEntry::user_login,
             .max_length = 100,
             .not_null = true},
            {.name = "user_role",
             .type = Text,
             .member = &AuditEntry::user_role,
             .max_length = 30,
             .not_null = true},
            {.name = "kind",
             .type = Text,
             .member = &AuditEntry::kind,
             .max_length = 30,
             .not_null = true},
            {.name = "subject_table",
             .type = Text,
             .member = &AuditEntry::subject_table,
             .max_length = 40,
             .not_null = true},
            {.name = "subject_id", .type = Integer, .member = &AuditEntry::subject_id},
            {.name = "subject",
             .type = Text,
             .member = &AuditEntry::subject,
             .max_length = 255,
             .not_null = true},
            {.name = "before_values", .type = Text, .member = &AuditEntry::before_values},
            {.name = "after_values", .type = Text, .member = &AuditEntry::after_values},
        },
        {
            {"ix_audit_log_shop_time", "shop_id, created_at"},
            {"ix_audit_log_shop_user", "shop_id, user_login, created_at"},
            {"ix_audit_log_shop_kind", "shop_id, kind, created_at"},
        }};
    return t;
}

} // namespace rows
