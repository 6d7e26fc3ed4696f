#pragma once

#include "database/db_connection.h"

// The sale's type and date that every item row carries (see models/sale_item.h).
namespace item_copies {

// Gives the items that lack them (rows of a version before the copies) their sale's type and
// date. Run once by the table creation right after it adds the columns, before the index over
// them is built, so the index is written once.
void back_fill(Session& s);

} // namespace item_copies
