#pragma once

#include "database/db_connection.h"

#include <QSet>
#include <QString>

// Where a shop works through views (a schema of its own over shared tables, each view showing
// only the shop's rows), the tables are the database admin's: the program may read and write
// rows there but neither create nor alter anything.
namespace schema_views {

// The names of the views in the connection's database; always empty on SQLite.
QSet<QString> views(Session& s);

bool is_view(Session& s, const QString& name);

} // namespace schema_views
