#pragma once

// The searchable form of every customer name (fold_for_search), kept in a table of its own
// beside `customers`, so that a name search is one LIKE over short lower-case keys that
// behaves the same on SQLite and MariaDB. The five shop tables stay exactly as older files
// have them. Each key row remembers the name it was made from, so the start-up can tell
// keys that an older program left missing or outdated and make them afresh.

#include "database/db_connection.h"

namespace customer_search_keys {

inline constexpr const char TABLE[] = "customer_search_keys";

// Creates the table when missing, makes the keys of customers that lack a current one and
// drops keys of customers that are gone. Run by the table creation at start-up.
void create_and_refresh(Session& s);

// Makes the keys afresh where missing or outdated (inside the caller's transaction).
void refresh(Session& s);

// The key of one customer, written or replaced (inside the caller's transaction).
void write(Session& s, qint64 customer_id, int shop_id, const QString& full_name);
void remove(Session& s, qint64 customer_id);

} // namespace customer_search_keys
