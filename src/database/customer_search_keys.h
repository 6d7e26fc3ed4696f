#pragma once

// The searchable form of every customer name (fold_for_search), kept in a table of its own
// beside `customers`, so that a name search is one LIKE over short lower-case keys that
// behaves the same on SQLite and MariaDB. The five shop tables stay exactly as older files
// have them. Each key row remembers the name it was made from, so the start-up can tell
// keys that an older program left missing or outdated and make them afresh.
//
// Rows that anyone else writes (plain SQL, an older desk, a restore) have no current key until
// then. Triggers on `customers` list every inserted or renamed customer in a second table,
// which this program's writers empty again as they write the key; a search folds the listed
// names itself. Where the triggers cannot be made (a server that refuses them) or are gone
// (a table restored without them), a search compares every name with its key instead.

#include "database/db_connection.h"

namespace customer_search_keys {

inline constexpr const char TABLE[] = "customer_search_keys";
// The customers whose key may be missing or outdated, filled by the triggers.
inline constexpr const char PENDING_TABLE[] = "customer_search_pending";

// Creates both tables and the triggers when missing (a refused trigger is reported on the
// console and left out), makes the keys of customers that lack a current one and drops keys
// of customers that are gone. Run by the table creation at start-up. On a shop's views only
// the keys are made: the tables and triggers behind them are the database admin's.
void create_and_refresh(Session& s);

// Makes the keys afresh where missing, outdated or listed as pending (inside the caller's
// transaction).
void refresh(Session& s);

// True when the three triggers are in place, so that every customer without a current key is
// listed in PENDING_TABLE; also when `customers` is a shop's view, whose shared table the
// provisioning gives the triggers.
bool changes_are_listed(Session& s);

// SQL that is true for a joined key row `k` that is missing or not made from customer `c`'s
// current name and shop.
QString outdated_condition(bool mysql);

// The key of one customer, written or replaced (inside the caller's transaction).
void write(Session& s, qint64 customer_id, int shop_id, const QString& full_name);
void remove(Session& s, qint64 customer_id);

} // namespace customer_search_keys
