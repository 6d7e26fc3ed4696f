#pragma once

#include "database/db_connection.h"

#include <QString>

namespace queries {

// A drawn barcode that no product of the active shop carries yet: `first_choice` when it is free,
// else prefix + a random number from lo to hi (both included). Two products with one code
// would sell the wrong piece at the scanner, so a code in use is drawn again, a bounded
// number of times; then the codes in use are read once, so a free code is always found
// while one is left. Throws DatabaseError when every code of the range is taken. Run it in
// the transaction that inserts the product.
QString draw_unused_code(Session& s, const QString& prefix, int lo, int hi,
                         const QString& first_choice = {});

} // namespace queries
