/*
 * Asks information_schema about the views of the connection's current database, for the whole set
 * of names or for one. On SQLite both functions answer without running a query.
 */
#include "database/schema_views.h"

namespace schema_views {

QSet<QString> views(Session& s) {
    QSet<QString> out;
    if (!s.is_mysql()) return out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'VIEW'"));
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

bool is_view(Session& s, const QString& name) {
    if (!s.is_mysql()) return false;
    // One matching row is enough, and a base table of that name gives false.
    return s
        .exec(QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                             "DATABASE() AND TABLE_NAME = ? AND TABLE_TYPE = 'VIEW'"),
              {name})
        .next();
}

} // namespace schema_views
