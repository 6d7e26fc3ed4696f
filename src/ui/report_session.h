#pragma once

#include "database/db_connection.h"

#include <QString>
#include <functional>

// The frame of every report read on a worker thread: the thread's own session, scoped to the
// shop the page asked for, rolled back when the read fails and closed before the page hears
// of the result.
namespace report_session {

// Runs `read` on that session. Returns the failure's text for the page, empty on success; the
// driver's own words go to the console as "{who} hata: ...". A shop other than the active one
// is a failure: its session would read nothing, and the page would show empty figures under
// the shop's name.
QString read_on_own_session(int shop_id, const QString& who,
                            const std::function<void(Session&)>& read);

} // namespace report_session
