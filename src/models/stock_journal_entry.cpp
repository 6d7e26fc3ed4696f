/*
 * Maps StockJournalEntry to `stock_journal` and names the indexes its queries need. The schema
 * code reads the mapping to write the table's SQL, and the .added_later flag on has_grams makes it
 * write an ALTER for that column too.
 */
#include "models/stock_journal_entry.h"

namespace rows {

using enum SqlType;

// product_id is indexed but sets no .references, so no foreign key ties an entry to its product's
// row; product_name and category are columns of the entry itself.
template <> const Table<StockJournalEntry>& table_of<StockJournalEntry>() {
    // Column order inside both indexes matters: shop_id comes first because it is matched exactly,
    // and created_at follows so that one shop's entries after an instant form a single run of the
    // index. Since both start with shop_id, it has no .indexed flag. Neither is unique, so entries
    // of the same shop and time can stand side by side.
    static const Table<StockJournalEntry> t = {
        "stock_journal",
        {
            {.name = "id", .type = Id, .member = &StockJournalEntry::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &StockJournalEntry::shop_id,
             .not_null = true},
            {.name = "product_id",
             .type = Integer,
             .member = &StockJournalEntry::product_id,
             .not_null = true,
             .indexed = true},
            {.name = "product_name",
             .type = Text,
             .member = &StockJournalEntry::product_name,
             .max_length = 200,
             .label = "Ürün Adı"},
            {.name = "category",
             .type = Text,
             .member = &StockJournalEntry::category,
             .max_length = 50,
             .label = "Kategori"},
            {.name = "quantity_change",
             .type = Integer,
             .member = &StockJournalEntry::quantity_change,
             .not_null = true},
            {.name = "resulting_quantity",
             .type = Integer,
             .member = &StockJournalEntry::resulting_quantity,
             .not_null = true},
            {.name = "grams", .type = Real, .member = &StockJournalEntry::grams},
            {.name = "has_grams",
             .type = Real,
             .member = &StockJournalEntry::has_grams,
             .added_later = true},
            {.name = "user_login",
             .type = Text,
             .member = &StockJournalEntry::user_login,
             .max_length = 100,
             .label = "Kullanıcı"},
            {.name = "created_at", .type = DateTime, .member = &StockJournalEntry::created_at},
            {.name = "cause",
             .type = Text,
             .member = &StockJournalEntry::cause,
             .max_length = 20,
             .not_null = true},
            {.name = "source_id", .type = Integer, .member = &StockJournalEntry::source_id},
        },
        // The reports sum a shop's changes after an instant; where the journal begins is read
        // from the shop's opening and counter rows.
        {{"ix_stock_journal_shop_time", "shop_id, created_at"},
         {"ix_stock_journal_shop_cause", "shop_id, cause, source_id"}}};
    return t;
}

} // namespace rows
