#include "database/write_once.h"

#include "database/change_notice.h"
#include "database/shop_scope.h"
#include "models/operation_key.h"

#include <QRandomGenerator>

namespace {

// One rerun after a lost connection, as the reconnect rule allows; a cashier's second press
// with the same key covers a second loss.
constexpr int MAX_RECONNECTS = 1;

// The write found under its key: the pages learn of it now.
OnceResult announce_found(const OnceResult& found, const OnceOptions& options) {
    QSet<QString> tables = options.tables;
    tables.insert(QString::fromLatin1(rows::table_of<OperationKey>().name));
    ChangeNotifier::publish(tables);
    return found;
}

} // namespace

QString new_operation_key() {
    quint64 parts[2];
    QRandomGenerator::system()->fillRange(parts);
    return QStringLiteral("%1%2")
        .arg(parts[0], 16, 16, QLatin1Char('0'))
        .arg(parts[1], 16, 16, QLatin1Char('0'));
}

std::optional<OnceResult> find_operation_key(Session& session, const QString& key) {
    const std::optional<OperationKey> row = rows::read_first<OperationKey>(
        session.exec(QStringLiteral("SELECT %1 FROM %2 WHERE op_key = ?")
                         .arg(rows::select_list<OperationKey>(),
                              QLatin1String(rows::table_of<OperationKey>().name)),
                     {key}));
    if (!row) return std::nullopt;
    return OnceResult{row->row_id, row->note, true, row->digest};
}

OnceResult run_exactly_once(Session& session, const QString& key, const QString& operation,
                            int shop_id, const QString& console_line,
                            const std::function<OnceResult(int attempt)>& body,
                            const OnceOptions& options) {
    if (key.isEmpty())
        throw DatabaseError(QStringLiteral("İşlem anahtarı eksik: %1").arg(operation));
    int reconnects = 0;
    int conflicts = 0;
    bool unknown = options.may_be_stored; // the write may be stored; only a lookup settles it
    for (int attempt = 0;; ++attempt) {
        bool began = false;
        bool looking_up = false;
        bool commit_sent = false;
        try {
            if (unknown) {
                looking_up = true;
                if (std::optional<OnceResult> found = find_operation_key(session, key))
                    return announce_found(*found, options);
                looking_up = false;
                unknown = false;
            }
            // A transaction left open by earlier reads is joined and committed with the write.
            if (!session.in_transaction()) session.begin();
            began = true;
            OnceResult result = body(attempt);
            OperationKey row;
            row.shop_id = shop_id;
            row.op_key = key;
            row.operation = operation;
            row.row_id = result.row_id;
            row.note = result.note;
            row.digest = options.digest;
            shop_scope::insert_row(session, row);
            commit_sent = true;
            session.commit();
            result.digest = options.digest;
            return result;
        } catch (const DatabaseError& e) {
            session.rollback();
            using Kind = DatabaseError::Kind;
            // Past COMMIT nothing tells a refusal from a lost answer but the key itself.
            if (commit_sent) unknown = true;
            if (!looking_up && (e.kind() == Kind::Duplicate || e.kind() == Kind::Other)) {
                // The key refused the row, or the body refused to repeat itself (a code now
                // in use, ...): when the key is stored, the write was done by an earlier
                // press or by an attempt whose commit answer was lost.
                std::optional<OnceResult> found;
                try {
                    found = find_operation_key(session, key);
                } catch (const DatabaseError& lookup) {
                    throw(e.kind() == Kind::Duplicate ? lookup : e).with_outcome_unknown();
                }
                if (found) return announce_found(*found, options);
                unknown = false; // the lookup settled it: not stored
                throw;
            }
            if (rerun_after_conflict(e, &conflicts)) continue;
            const bool lost = e.kind() == Kind::Lost || e.kind() == Kind::TimedOut;
            if (lost && began) unknown = true;
            // A time-out is not retried: the server that did not answer would be waited for
            // again. Only a broken connection is worth a new one.
            if (e.kind() == Kind::Lost && reconnects < MAX_RECONNECTS) {
                ++reconnects;
                print_retry_line(console_line, attempt);
                continue;
            }
            if (unknown) throw e.with_outcome_unknown();
            throw;
        } catch (...) {
            session.rollback();
            throw;
        }
    }
}
