#include "database/audit_trail.h"

#include "database/customer_queries.h"
#include "database/queries.h"
#include "database/row_io.h"
#include "database/schema_views.h"
#include "models/console.h"

namespace audit_trail {

namespace {

const char UPDATE_TRIGGER[] = "audit_log_no_update";
const char DELETE_TRIGGER[] = "audit_log_no_delete";

QStringList trigger_sql(bool mysql) {
    const QString table = QLatin1String(TABLE);
    const QString refusal = QLatin1String(REFUSAL);
    QStringList out;
    for (const auto& [name, event] :
         {std::pair{UPDATE_TRIGGER, "UPDATE"}, std::pair{DELETE_TRIGGER, "DELETE"}}) {
        if (mysql)
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE %2 ON %3 FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%4'")
                       .arg(QLatin1String(name), QLatin1String(event), table, refusal);
        else
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE %2 ON %3 BEGIN "
                                  "SELECT RAISE(ABORT, '%4'); END")
                       .arg(QLatin1String(name), QLatin1String(event), table, refusal);
    }
    return out;
}

// The database's own clock, in the form the row readers take on each kind of database.
QString now_sql(bool mysql) {
    return mysql ? QStringLiteral("NOW()")
                 : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f000', 'now', 'localtime')");
}

} // namespace

void create_guards(Session& s) {
    // On a shop's views the guards belong on the shared table, where the admin made them; the
    // shop's account may only read and add rows there anyway.
    if (schema_views::is_view(s, QStringLiteral("audit_log"))) return;
    for (const QString& sql : trigger_sql(s.is_mysql())) {
        try {
            s.exec(sql);
        } catch (const DatabaseError& e) {
            console_print(QStringLiteral("Audit log triggers not created: %1").arg(e.text()));
            return;
        }
    }
}

bool guards_exist(Session& s) {
    const QVariantList names = {QLatin1String(UPDATE_TRIGGER), QLatin1String(DELETE_TRIGGER)};
    QSqlQuery q =
        s.is_mysql()
            ? s.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                    "TRIGGER_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = "
                                    "'audit_log' AND TRIGGER_NAME IN (?, ?)"),
                     names)
            : s.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                    "AND tbl_name = 'audit_log' AND name IN (?, ?)"),
                     names);
    return q.next() && q.value(0).toInt() == names.size();
}

qint64 record_audit(Session& s, const QString& kind, const QString& subject_table,
                    qint64 subject_id, const QString& subject, const QJsonObject& before,
                    const QJsonObject& after, int shop_id) {
    AuditEntry e;
    e.shop_id = shop_id > 0 ? shop_id : s.shop_id();
    e.user_login = s.user_login();
    e.user_role = s.user_role();
    e.kind = kind;
    e.subject_table = subject_table;
    e.subject_id = subject_id;
    // A long product name must not refuse the change it describes.
    e.subject = subject.left(255);
    e.before_values = audit_json(before);
    e.after_values = audit_json(after);
    rows::require_lengths(e);

    // Every mapped column from the mapping, but the time comes from the database.
    QStringList columns = rows::insert_columns<AuditEntry>();
    e.created_at = QDateTime::currentDateTime(); // replaced below; keeps the value list whole
    QVariantList values = rows::insert_values(e, s.is_mysql());
    const qsizetype at = columns.indexOf(QStringLiteral("created_at"));
    columns.removeAt(at);
    values.removeAt(at);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    Transaction t(s);
    const QSqlQuery q = s.exec(QStringLiteral("INSERT INTO %1 (%2, created_at) VALUES (%3, %4)")
                                   .arg(QLatin1String(TABLE), columns.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")), now_sql(s.is_mysql())),
                               values);
    const qint64 id = q.lastInsertId().toLongLong();
    t.commit();
    return id;
}

namespace {

QString product_subject(const Product& p) {
    return p.name.isEmpty() ? p.barcode : p.barcode + QStringLiteral(" · ") + p.name;
}

QJsonObject product_fields(const Product& p) {
    QJsonObject out = {{QStringLiteral("barcode"), p.barcode},
                       {QStringLiteral("name"), p.name},
                       {QStringLiteral("category"), p.category},
                       {QStringLiteral("weight_gr"), p.weight_gr},
                       {QStringLiteral("base_purity"), p.base_purity},
                       {QStringLiteral("labor_milyem"), p.labor_milyem},
                       {QStringLiteral("stock_quantity"), p.stock_quantity}};
    // The profit of the piece's sale is counted against it.
    if (p.cost_price) out.insert(QStringLiteral("cost_price"), *p.cost_price);
    return out;
}

// Fields that differ between two states, each side keeping only those.
std::pair<QJsonObject, QJsonObject> changed_only(const QJsonObject& before,
                                                 const QJsonObject& after) {
    QJsonObject b;
    QJsonObject a;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value()) {
            a.insert(it.key(), it.value());
            if (before.contains(it.key())) b.insert(it.key(), before.value(it.key()));
        }
    return {b, a};
}

QJsonObject locked_customer_fields(Session& s, qint64 customer_id, bool whole) {
    const std::optional<Customer> c = rows::read_first<Customer>(
        s.exec(QStringLiteral("SELECT %1 FROM customers WHERE id = ?%2")
                   .arg(rows::select_list<Customer>(),
                        s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString()),
               {customer_id}));
    if (!c) return {};
    QJsonObject out = {{QStringLiteral("full_name"), c->full_name},
                       {QStringLiteral("phone"), c->phone}};
    if (whole) {
        out.insert(QStringLiteral("current_balance"), c->current_balance);
        out.insert(QStringLiteral("notes"), c->notes);
        out.insert(QStringLiteral("created_at"),
                   c->created_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return out;
}

} // namespace

void audit_checkout(Session& s, const Sale& sale, qsizetype line_count,
                    const QHash<qint64, int>& stock_before, const QHash<qint64, int>& stock_after) {
    QJsonObject before_stock;
    QJsonObject after_stock;
    for (auto it = stock_after.cbegin(); it != stock_after.cend(); ++it) {
        const int old = stock_before.value(it.key());
        if (old == it.value()) continue;
        before_stock.insert(QString::number(it.key()), old);
        after_stock.insert(QString::number(it.key()), it.value());
    }
    QJsonObject before;
    if (!before_stock.isEmpty()) before.insert(QStringLiteral("stock_quantity"), before_stock);
    QJsonObject after = {{QStringLiteral("transaction_type"), sale.transaction_type},
                         {QStringLiteral("total_amount_tl"), sale.total_amount_tl},
                         {QStringLiteral("lines"), qint64(line_count)}};
    if (!after_stock.isEmpty()) after.insert(QStringLiteral("stock_quantity"), after_stock);
    record_audit(s, QLatin1String(audit_kind::CHECKOUT), QStringLiteral("sales"), sale.id,
                 QStringLiteral("Fiş No %1").arg(sale.id), before, after, sale.shop_id);
}

void audit_product_added(Session& s, const QString& kind, const Product& product) {
    record_audit(s, kind, QStringLiteral("products"), product.id, product_subject(product), {},
                 product_fields(product), product.shop_id);
}

void audit_coin_correction(Session& s, qint64 product_id, const QString& barcode,
                           const QString& coin_name, int before, int after) {
    Product p;
    p.barcode = barcode;
    p.name = coin_name;
    record_audit(s, QLatin1String(audit_kind::COIN_CORRECTION), QStringLiteral("products"),
                 product_id, product_subject(p), {{QStringLiteral("stock_quantity"), before}},
                 {{QStringLiteral("stock_quantity"), after}});
}

void audit_product_delete(Session& s, qint64 product_id) {
    const std::optional<Product> p = queries::find_product_by_id(s, product_id);
    if (!p) return;
    record_audit(s, QLatin1String(audit_kind::PRODUCT_DELETE), QStringLiteral("products"),
                 product_id, product_subject(*p), product_fields(*p), {}, p->shop_id);
}

void audit_customer_added(Session& s, const Customer& customer) {
    record_audit(s, QLatin1String(audit_kind::CUSTOMER_ADD), QStringLiteral("customers"),
                 customer.id, customer.full_name, {},
                 {{QStringLiteral("full_name"), customer.full_name},
                  {QStringLiteral("phone"), customer.phone},
                  {QStringLiteral("current_balance"), customer.current_balance}},
                 customer.shop_id);
}

QJsonObject customer_edit_fields(Session& s, qint64 customer_id) {
    return locked_customer_fields(s, customer_id, false);
}

void audit_customer_edit(Session& s, qint64 customer_id, const QJsonObject& before) {
    const std::optional<Customer> c = queries::find_customer_by_id(s, customer_id);
    if (!c) return;
    const auto [b, a] = changed_only(
        before, {{QStringLiteral("full_name"), c->full_name}, {QStringLiteral("phone"), c->phone}});
    record_audit(s, QLatin1String(audit_kind::CUSTOMER_EDIT), QStringLiteral("customers"),
                 customer_id, c->full_name, b, a, c->shop_id);
}

void audit_customer_delete(Session& s, qint64 customer_id) {
    QJsonObject before = locked_customer_fields(s, customer_id, true);
    if (before.isEmpty()) return;
    const std::optional<Customer> c = queries::find_customer_by_id(s, customer_id); // its shop
    QSqlQuery q =
        s.exec(QStringLiteral("SELECT COUNT(*) FROM customer_transactions WHERE customer_id = ?"),
               {customer_id});
    before.insert(QStringLiteral("transaction_count"), q.next() ? q.value(0).toInt() : 0);
    record_audit(s, QLatin1String(audit_kind::CUSTOMER_DELETE), QStringLiteral("customers"),
                 customer_id, before.value(QStringLiteral("full_name")).toString(), before, {},
                 c ? c->shop_id : 0);
}

void audit_ledger_line(Session& s, const CustomerTransaction& line) {
    const std::optional<Customer> c = queries::find_customer_by_id(s, line.customer_id);
    QJsonObject before;
    QJsonObject after = {{QStringLiteral("transaction_id"), line.id},
                         {QStringLiteral("transaction_type"), line.transaction_type},
                         {QStringLiteral("amount"), line.amount},
                         {QStringLiteral("currency"), line.currency},
                         {QStringLiteral("description"), line.description}};
    if (c && line.currency == QLatin1String("TL")) {
        const bool payment = line.transaction_type == QLatin1String(CUSTOMER_PAYMENT);
        before.insert(QStringLiteral("current_balance"),
                      c->current_balance - (payment ? -line.amount : line.amount));
        after.insert(QStringLiteral("current_balance"), c->current_balance);
    }
    record_audit(s, QLatin1String(audit_kind::LEDGER_LINE), QStringLiteral("customers"),
                 line.customer_id, c ? c->full_name : QString::number(line.customer_id), before,
                 after, c ? c->shop_id : line.shop_id);
}

void audit_return(Session& s, const Sale& ret, qint64 original_id, const QString& reason,
                  const QMap<qint64, int>& quantities, const QHash<qint64, int>& stock_before,
                  const QHash<qint64, int>& stock_after) {
    QJsonObject returned;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        returned.insert(QString::number(it.key()), it.value());
    QJsonObject before_stock;
    QJsonObject after_stock;
    for (auto it = stock_after.cbegin(); it != stock_after.cend(); ++it) {
        before_stock.insert(QString::number(it.key()), stock_before.value(it.key()));
        after_stock.insert(QString::number(it.key()), it.value());
    }
    QJsonObject before;
    if (!before_stock.isEmpty()) before.insert(QStringLiteral("stock_quantity"), before_stock);
    QJsonObject after = {{QStringLiteral("transaction_type"), ret.transaction_type},
                         {QStringLiteral("total_amount_tl"), ret.total_amount_tl},
                         {QStringLiteral("returns_sale"), original_id},
                         {QStringLiteral("reason"), reason},
                         {QStringLiteral("quantities"), returned}};
    if (!after_stock.isEmpty()) after.insert(QStringLiteral("stock_quantity"), after_stock);
    record_audit(s, QLatin1String(audit_kind::RETURN), QStringLiteral("sales"), ret.id,
                 QStringLiteral("Fiş No %1 (iade: Fiş No %2)").arg(ret.id).arg(original_id), before,
                 after, ret.shop_id);
}

void audit_staff_change(Session& s, const QString& action, const QString& account,
                        const QJsonObject& before, const QJsonObject& after) {
    QJsonObject a = after;
    a.insert(QStringLiteral("action"), action);
    record_audit(s, QLatin1String(audit_kind::STAFF_CHANGE), QStringLiteral("staff"), 0, account,
                 before, a);
}

QVector<AuditEntry> audit_entries(Session& s, const AuditFilter& filter) {
    const bool mysql = s.is_mysql();
    QStringList where = {QStringLiteral("shop_id = ?")};
    QVariantList binds = {filter.shop_id};
    if (!filter.user_login.isEmpty()) {
        where << QStringLiteral("user_login = ?");
        binds << filter.user_login;
    }
    if (!filter.kind.isEmpty()) {
        where << QStringLiteral("kind = ?");
        binds << filter.kind;
    }
    if (filter.from.isValid()) {
        where << QStringLiteral("created_at >= ?");
        binds << sql_values::from_datetime(filter.from, mysql);
    }
    if (filter.until.isValid()) {
        where << QStringLiteral("created_at < ?");
        binds << sql_values::from_datetime(filter.until, mysql);
    }
    if (filter.after) {
        const QVariant at = sql_values::from_datetime(filter.after->created_at, mysql);
        where << QStringLiteral("(created_at < ? OR (created_at = ? AND id < ?))");
        binds << at << at << filter.after->id;
    }
    binds << filter.limit;
    return rows::read_all<AuditEntry>(
        s.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY created_at DESC, id DESC "
                              "LIMIT ?")
                   .arg(rows::select_list<AuditEntry>(), QLatin1String(TABLE),
                        where.join(QStringLiteral(" AND "))),
               binds));
}

QStringList audit_users(Session& s, int shop_id) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT DISTINCT user_login FROM %1 WHERE shop_id = ? "
                                        "ORDER BY user_login")
                             .arg(QLatin1String(TABLE)),
                         {shop_id});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace audit_trail
