#pragma once

#include "database/db_connection.h"

namespace schema {
// Table creation: prints "Initializing Database...", opens the default database when
// nothing is open, creates the missing tables (never altering an existing one) and prints
// "Database Initialized.". Throws DatabaseError when the database cannot be reached.
void init_db();
} // namespace schema
