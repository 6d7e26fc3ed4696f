/*
 * Maps ScrapMovement to `scrap_gold_movements`, column by column, for the code that builds the
 * schema from the mappings.
 */
#include "models/scrap_movement.h"

namespace rows {

using enum SqlType;

// No column sets .references, so the table has no foreign keys: a refinery entry's sale_id of 0
// would match no sale and be refused by one. The indexes on shop_id and sale_id therefore come
// only from their .indexed flags.
template <> const Table<ScrapMovement>& table_of<ScrapMovement>() {
    // Built on the first call and shared by reference afterwards. Designated initializers must
    // follow the field order of rows::Column, so a new entry keeps the order used here.
    static const Table<ScrapMovement> t = {
        "scrap_gold_movements",
        {
            {.name = "id", .type = Id, .member = &ScrapMovement::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &ScrapMovement::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "created_at", .type = DateTime, .member = &ScrapMovement::created_at},
            {.name = "has_grams",
             .type = Real,
             .member = &ScrapMovement::has_grams,
             .not_null = true},
            {.name = "raw_grams", .type = Real, .member = &ScrapMovement::raw_grams},
            {.name = "quantity", .type = Integer, .member = &ScrapMovement::quantity},
            {.name = "cause",
             .type = Text,
             .member = &ScrapMovement::cause,
             .max_length = 20,
             .not_null = true},
            {.name = "sale_id",
             .type = Integer,
             .member = &ScrapMovement::sale_id,
             .indexed = true},
            {.name = "product_id", .type = Integer, .member = &ScrapMovement::product_id},
            {.name = "user_login",
             .type = Text,
             .member = &ScrapMovement::user_login,
             .max_length = 100,
             .label = "Kullanıcı"},
            {.name = "note",
             .type = Text,
             .member = &ScrapMovement::note,
             .max_length = 255,
             .label = "Not"},
        }};
    return t;
}

} // namespace rows
