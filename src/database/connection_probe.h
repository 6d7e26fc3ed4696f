#pragma once

#include <QSqlDatabase>

// Whether the MySQL server has already closed this connection (for example a KILL or a
// server restart while a transaction held it). Checked without a round trip by looking at the
// socket: a closed peer means no statement can reach the server, which the client library
// itself calls "server has gone away" (2006). Answers false whenever it cannot tell.
bool mysql_peer_closed(const QSqlDatabase& db);
