#include "database/item_copies.h"

#include "models/console.h"

namespace item_copies {

void back_fill(Session& s) {
    console_print(QStringLiteral("Copying the sales' dates onto their items..."));
    // One statement: on a large history this is one pass over the items with a key lookup
    // into the sales each, far cheaper than a statement per sale.
    if (s.is_mysql())
        s.exec(QStringLiteral("UPDATE sale_items i JOIN sales s ON s.id = i.sale_id "
                              "SET i.transaction_type = s.transaction_type, i.date = s.date "
                              "WHERE i.transaction_type IS NULL OR i.date IS NULL"));
    else
        s.exec(QStringLiteral("UPDATE sale_items SET transaction_type = s.transaction_type, "
                              "date = s.date FROM sales s WHERE s.id = sale_items.sale_id AND "
                              "(sale_items.transaction_type IS NULL OR sale_items.date IS NULL)"));
}

} // namespace item_copies
