#pragma once

// The exactly-once rule for writes that a retry may repeat (a checkout, a new coin product,
// a manual piece; a stock entry, a coin correction, a customer's debt or payment):
//
//   const QString key = new_operation_key(); // once per user action, kept until stored
//   const OnceResult r = run_exactly_once(session, key, QStringLiteral("stock_entry"), shop_id,
//       QStringLiteral("Connection lost in save_product (attempt {attempt}), retrying..."),
//       [&](int /*attempt*/) {
//           Product p = ...;                 // draw random codes afresh in every attempt
//           queries::insert_product(session, p);
//           return OnceResult{p.id, {}};     // the stored row, and a note to report it again
//       });
//   // r.row_id is the stored row; r.stored_earlier says it was found under the key.
//
// The body makes its writes inside the transaction that run_exactly_once opens (or joins, when
// earlier reads left one open; a rerun starts afresh), and must not commit; the key row is inserted
// in the same transaction and committed with it. What may happen to one call:
// - a deadlock or lock-wait time-out: rolled back, the body runs again after a short random
//   pause, at most MAX_CONFLICT_RERUNS times;
// - the connection lost during the transaction or at its COMMIT (2013, 2006, killed
//   server): the answer of the commit is unknown, so the session reconnects and looks the key
//   up. Found: the write is reported as stored, once, with the note it was stored with, and
//   the change notice of OnceOptions::tables is published.
//   Absent: console_line is printed and the body runs again (once);
// - the key already stored (a second press after an error whose outcome was unknown): the
//   unique key refuses the new row, or the body refuses to repeat itself, and the stored write
//   is reported;
// - anything else: rolled back and rethrown.
//
// "Outcome unknown" is sticky: once the write may have been stored (COMMIT was sent and its
// answer is missing, whatever the failure; or the caller says, through may_be_stored, that its
// last call with the key ended unknown), every failure until a lookup of the key settles it is
// reported with outcome_unknown(), and so is every failed lookup. A caller that keeps its key
// across presses passes may_be_stored after an unknown outcome; an error without
// outcome_unknown() then means that nothing is stored under the key.
//
// On SQLite the same rule holds; only its failures are rarely of the unknown kind.

#include "database/db_connection.h"

#include <QSet>
#include <functional>

struct OnceResult {
    qint64 row_id = 0;
    QString note;
    bool stored_earlier = false; // found under its key instead of being written now
    QString digest = QString();  // found under its key: the digest it was stored with
};

struct OnceOptions {
    // Stored with the key: what was written, for a later lookup to compare with.
    QString digest;
    // An earlier call with this key ended with outcome_unknown(): the key is looked up before
    // anything is written, and a failure before that lookup answers is unknown too.
    bool may_be_stored = false;
    // The tables the write changes. A lookup that finds the write stored announces them (with
    // the key's own table), since the notice of the commit whose answer was lost never went out.
    QSet<QString> tables;
};

// A random 128-bit key as 32 hexadecimal digits.
QString new_operation_key();

OnceResult run_exactly_once(Session& session, const QString& key, const QString& operation,
                            int shop_id, const QString& console_line,
                            const std::function<OnceResult(int attempt)>& body,
                            const OnceOptions& options = {});

// The write stored under `key`, if any (read outside any transaction, so it sees the latest
// commit).
std::optional<OnceResult> find_operation_key(Session& session, const QString& key);
