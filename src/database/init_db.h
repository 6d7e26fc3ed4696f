#pragma once

#include "database/db_connection.h"

namespace schema {
// Table creation: prints "Initializing Database...", opens the default database when
// nothing is open, creates the missing tables (`operation_keys` too, also on a database that
// has the five shop tables already) and prints "Database Initialized.". An existing table is
// never altered, with three exceptions: a table of the program's own (not one of the five) gets
// the nullable columns added since it was made, on MySQL text columns that compare with
// padding are converted to the no-pad binary collation, and every table gets the queries'
// indexes and loses the indexes of earlier versions that others cover (on MySQL only those
// that no foreign key needs). A table that is a view (a shop working on the views of shared
// tables) is left alone: neither created nor altered, and a column it lacks is only printed.
// Throws DatabaseError when the database cannot be reached.
void init_db();
} // namespace schema
