/*
 * Ties the row structs for products, sales, customers, stored-write keys and receipt snapshots to
 * their database tables, one table_of specialisation per struct. Each builds its constant once, at
 * the first call, and returns a reference that stays valid from then on. Nothing in the types
 * links a column's SqlType to its member pointer, so the two are kept in step by hand. The
 * designated initialisers must follow Column's field order, and an entry without .member would
 * hold std::monostate, a column neither read nor written. Columns marked added_later stay
 * nullable, since rows stored before them have no value to give.
 */
#include "models/row_tables.h"

namespace rows {

using enum SqlType;

// The two limits that matter elsewhere are barcode (50) and name (200): the snapshot lines copy
// both into columns of the same lengths, so raising one here means raising it there too.
template <> const Table<Product>& table_of<Product>() {
    // shop_id, barcode and category each get a plain index, e.g. ix_products_barcode; it is not
    // unique, so the table itself does not refuse a second row with the same barcode. cost_price
    // maps to an optional double, so a NULL stays "none" and is not mistaken for a cost of 0,
    // whereas a NULL weight_gr reads as 0.
    static const Table<Product> t = {
        "products",
        {
            {.name = "id", .type = Id, .member = &Product::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &Product::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "barcode",
             .type = Text,
             .member = &Product::barcode,
             .max_length = 50,
             .not_null = true,
             .indexed = true,
             .label = "Barkod"},
            {.name = "name",
             .type = Text,
             .member = &Product::name,
             .max_length = 200,
             .not_null = true,
             .label = "Ürün Adı"},
            {.name = "category",
             .type = Text,
             .member = &Product::category,
             .max_length = 50,
             .indexed = true,
             .label = "Kategori"},
            {.name = "weight_gr", .type = Real, .member = &Product::weight_gr},
            {.name = "base_purity", .type = Real, .member = &Product::base_purity},
            {.name = "labor_milyem", .type = Real, .member = &Product::labor_milyem},
            // Kept for older databases; the price comes from base_purity and labor_milyem.
            {.name = "total_effective_purity", .type = Real, .member = std::monostate{}},
            {.name = "image_path",
             .type = Text,
             .member = &Product::image_path,
             .max_length = 255,
             .label = "Resim Yolu"},
            {.name = "stock_quantity", .type = Integer, .member = &Product::stock_quantity},
            {.name = "created_at", .type = DateTime, .member = &Product::created_at},
            {.name = "cost_price",
             .type = Real,
             .member = &Product::cost_price,
             .label = "Maliyet",
             .added_later = true},
        }};
    return t;
}

// Setting .indexed on shop_id would ask for ix_sales_shop_id, the very index that the last list
// has dropped from existing tables.
template <> const Table<Sale>& table_of<Sale>() {
    // The order of the index columns matters: shop and type are matched exactly and date is a
    // range, so date comes last. With date before the type, a month's search would also walk that
    // month's entries of the other types.
    static const Table<Sale> t = {
        "sales",
        {
            {.name = "id", .type = Id, .member = &Sale::id, .not_null = true},
            // Not indexed alone: ix_sales_shop_type_date starts with it.
            {.name = "shop_id", .type = Integer, .member = &Sale::shop_id, .not_null = true},
            {.name = "transaction_type",
             .type = Text,
             .member = &Sale::transaction_type,
             .max_length = 20,
             .label = "İşlem Türü"},
            {.name = "date", .type = DateTime, .member = &Sale::date},
            {.name = "total_amount_tl", .type = Real, .member = &Sale::total_amount_tl},
        },
        // The reports pick a shop's transactions of one type over a span of dates; every other
        // query of a shop's sales uses the start of the same index.
        {{"ix_sales_shop_type_date", "shop_id, transaction_type, date"}},
        {"ix_sales_shop_id"}};
    return t;
}

// transaction_type and date repeat the sale's values because one index cannot span two tables.
// They have to equal the sale's own: an item with a different or NULL date would fall outside the
// period its sale belongs to. Both sale_id and product_id are foreign keys, and MySQL needs an
// index that starts with such a column; the second and third indexes below provide it, so neither
// column is marked .indexed.
template <> const Table<SaleItem>& table_of<SaleItem>() {
    // date, sale_id, id is the order of ReportPageKey. Read backwards, a page that ended at item
    // 20 of sale 7 goes on with that sale's next lower item, then with lower sales of the same
    // date, then with older dates. The columns after id are there only to be read from the index:
    // a report that needs one more item column has to add it here, or each line costs a visit to
    // its row again.
    static const Table<SaleItem> t = {
        "sale_items",
        {
            {.name = "id", .type = Id, .member = &SaleItem::id, .not_null = true},
            // Not indexed alone: ix_sale_items_shop_type_date starts with it.
            {.name = "shop_id", .type = Integer, .member = &SaleItem::shop_id, .not_null = true},
            {.name = "sale_id",
             .type = Integer,
             .member = &SaleItem::sale_id,
             .references = "sales"},
            {.name = "product_id",
             .type = Integer,
             .member = &SaleItem::product_id,
             .references = "products"},
            {.name = "snapshot_price_per_unit",
             .type = Real,
             .member = &SaleItem::snapshot_price_per_unit},
            {.name = "profit_per_unit", .type = Real, .member = &SaleItem::profit_per_unit},
            {.name = "quantity", .type = Integer, .member = &SaleItem::quantity},
            // The sale's own, copied at every insert (and onto older rows at the upgrade).
            {.name = "transaction_type",
             .type = Text,
             .member = &SaleItem::transaction_type,
             .max_length = 20,
             .added_later = true},
            {.name = "date", .type = DateTime, .member = &SaleItem::date, .added_later = true},
        },
        // The sales and purchase reports read a shop's lines of one type over a span of dates,
        // newest first, a page at a time: this index gives them in that order (id breaks the
        // ties of one sale) and holds everything they read or sum, so neither the sales nor
        // the items' rows are visited. The stock sums still go from a sale to its items.
        {{"ix_sale_items_shop_type_date",
          "shop_id, transaction_type, date, sale_id, id, product_id, quantity, "
          "snapshot_price_per_unit, profit_per_unit"},
         {"ix_sale_items_sale_lines",
          "sale_id, shop_id, product_id, quantity, snapshot_price_per_unit, profit_per_unit"},
         {"ix_sale_items_product_id", "product_id"}},
        {"ix_sale_items_sale", "ix_sale_items_shop_id"}};
    return t;
}

// A name over 100 or a phone over 20 characters is reported by check_lengths under its Turkish
// label. notes has no max_length, so it is TEXT and is not checked.
template <> const Table<Customer>& table_of<Customer>() {
    // id at the end of the index gives customers of the same name a fixed order, so a page
    // boundary that falls between two of them is well defined. shop_id stays without .indexed
    // because that would bring back ix_customers_shop_id, which the replaced list removes.
    static const Table<Customer> t = {
        "customers",
        {
            {.name = "id", .type = Id, .member = &Customer::id, .not_null = true},
            {.name = "shop_id", .type = Integer, .member = &Customer::shop_id, .not_null = true},
            {.name = "full_name",
             .type = Text,
             .member = &Customer::full_name,
             .max_length = 100,
             .not_null = true,
             .label = "Ad Soyad"},
            {.name = "phone",
             .type = Text,
             .member = &Customer::phone,
             .max_length = 20,
             .label = "Telefon"},
            {.name = "current_balance", .type = Real, .member = &Customer::current_balance},
            {.name = "notes", .type = Text, .member = &Customer::notes},
            {.name = "created_at", .type = DateTime, .member = &Customer::created_at},
        },
        // The customer list reads a shop's customers by name a page at a time; the index also
        // serves every read by shop.
        {{"ix_customers_shop_name", "shop_id, full_name, id"}},
        {"ix_customers_shop_id"}};
    return t;
}

// Here shop_id does get its own index, as no other index of this table starts with it. customer_id
// refers to `customers`, so where foreign keys are enforced the customer's row has to exist before
// a line can name it.
template <> const Table<CustomerTransaction>& table_of<CustomerTransaction>() {
    // A line stored without a unit reads as "TL", the same as the struct's default, so old and new
    // lira lines compare equal. For a description of 260 characters check_lengths returns
    // max_length 255, length 260 and the label "Açıklama", which message() puts into the refusal.
    static const Table<CustomerTransaction> t = {
        "customer_transactions",
        {
            {.name = "id", .type = Id, .member = &CustomerTransaction::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &CustomerTransaction::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "customer_id",
             .type = Integer,
             .member = &CustomerTransaction::customer_id,
             .references = "customers"},
            {.name = "transaction_type",
             .type = Text,
             .member = &CustomerTransaction::transaction_type,
             .max_length = 20,
             .not_null = true,
             .label = "İşlem Türü"},
            {.name = "amount",
             .type = Real,
             .member = &CustomerTransaction::amount,
             .not_null = true},
            {.name = "currency",
             .type = Text,
             .member = &CustomerTransaction::currency,
             .max_length = 20,
             .null_reads_as = "TL",
             .label = "Birim"},
            {.name = "description",
             .type = Text,
             .member = &CustomerTransaction::description,
             .max_length = 255,
             .label = "Açıklama"},
            {.name = "date", .type = DateTime, .member = &CustomerTransaction::date},
        },
        // A customer's page reads the customer's transactions.
        {{"ix_customer_transactions_customer_id", "customer_id"}}};
    return t;
}

// The unique index on op_key does the real work: a second insert of the same key fails in the
// database, so a repeated write that stores its key in the same transaction cannot be kept twice.
// Being unique, the index is named ux_operation_keys_op_key.
template <> const Table<OperationKey>& table_of<OperationKey>() {
    // row_id has no .references because the operation decides which table it points into, a sale
    // for one key and a product for another. operation takes 20 characters ("manual_product" uses
    // 14). A key stored before digest was added reads back with an empty one, so an empty digest
    // means "not known" and not "different".
    static const Table<OperationKey> t = {
        "operation_keys",
        {
            {.name = "id", .type = Id, .member = &OperationKey::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &OperationKey::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "op_key",
             .type = Text,
             .member = &OperationKey::op_key,
             .max_length = 32,
             .not_null = true,
             .indexed = true,
             .unique = true},
            {.name = "operation",
             .type = Text,
             .member = &OperationKey::operation,
             .max_length = 20,
             .not_null = true},
            {.name = "row_id", .type = Integer, .member = &OperationKey::row_id},
            {.name = "note", .type = Text, .member = &OperationKey::note},
            {.name = "created_at", .type = DateTime, .member = &OperationKey::created_at},
            {.name = "digest",
             .type = Text,
             .member = &OperationKey::digest,
             .max_length = 64,
             .added_later = true},
        }};
    return t;
}

// The price snapshot: new tables beside the five, which stay as they are. Each row carries
// the sale's shop; sale_id is indexed since every read of a snapshot goes by sale.
template <> const Table<CheckoutSnapshot>& table_of<CheckoutSnapshot>() {
    // sale_id refers to `sales`, so the sale is inserted first and its id copied here. A row from
    // before payment_method has NULL there and reads as PAYMENT_CASH; its NULL customer_id reads
    // as 0, which already means nobody named. The longest method, "ACCOUNT", takes 7 of the 10
    // characters. A seller_tckn over 11 characters is refused by its length: TooLong carries the
    // count and the column's name but not the text, so the message does not repeat the number.
    static const Table<CheckoutSnapshot> t = {
        "sale_snapshots",
        {
            {.name = "id", .type = Id, .member = &CheckoutSnapshot::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &CheckoutSnapshot::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "sale_id",
             .type = Integer,
             .member = &CheckoutSnapshot::sale_id,
             .not_null = true,
             .indexed = true,
             .references = "sales"},
            {.name = "shop_name",
             .type = Text,
             .member = &CheckoutSnapshot::shop_name,
             .max_length = 255},
            {.name = "cashier",
             .type = Text,
             .member = &CheckoutSnapshot::cashier,
             .max_length = 255},
            {.name = "rate_side",
             .type = Text,
             .member = &CheckoutSnapshot::rate_side,
             .max_length = 10,
             .not_null = true},
            {.name = "rates_received_at",
             .type = DateTime,
             .member = &CheckoutSnapshot::rates_received_at},
            {.name = "created_at", .type = DateTime, .member = &CheckoutSnapshot::created_at},
            {.name = "cashier_name",
             .type = Text,
             .member = &CheckoutSnapshot::cashier_name,
             .max_length = 255,
             .added_later = true},
            {.name = "payment_method",
             .type = Text,
             .member = &CheckoutSnapshot::payment_method,
             .max_length = 10,
             .null_reads_as = PAYMENT_CASH,
             .added_later = true},
            // No foreign key: the receipt keeps the name it printed even if the customer goes.
            {.name = "customer_id",
             .type = Integer,
             .member = &CheckoutSnapshot::customer_id,
             .added_later = true},
            {.name = "customer_name",
             .type = Text,
             .member = &CheckoutSnapshot::customer_name,
             .max_length = 255,
             .added_later = true},
            {.name = "seller_name",
             .type = Text,
             .member = &CheckoutSnapshot::seller_name,
             .max_length = 255,
             .added_later = true},
            {.name = "seller_tckn",
             .type = Text,
             .member = &CheckoutSnapshot::seller_tckn,
             .max_length = 11,
             .added_later = true},
        }};
    return t;
}

// Lines are found through the sale_id index, which says nothing about their order on the receipt;
// that has to come from line_no, hence its not_null. product_id may name a product that is gone,
// so barcode and name are read from here and not looked up.
template <> const Table<SnapshotLine>& table_of<SnapshotLine>() {
    // Most of LinePricing is kept here under slightly different names: rate as rate_value and
    // total as line_total. Its unit_price has no column, so for a "GIVEN" line the price of one
    // piece follows from the total: 300 for a quantity of 3 is 100 each. The words of priced_by
    // take at most 5 of its 10 characters.
    static const Table<SnapshotLine> t = {
        "sale_snapshot_lines",
        {
            {.name = "id", .type = Id, .member = &SnapshotLine::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &SnapshotLine::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "sale_id",
             .type = Integer,
             .member = &SnapshotLine::sale_id,
             .not_null = true,
             .indexed = true,
             .references = "sales"},
            {.name = "line_no",
             .type = Integer,
             .member = &SnapshotLine::line_no,
             .not_null = true},
            // No foreign key: the line keeps what it needs of the product by value.
            {.name = "product_id", .type = Integer, .member = &SnapshotLine::product_id},
            {.name = "barcode", .type = Text, .member = &SnapshotLine::barcode, .max_length = 50},
            {.name = "name", .type = Text, .member = &SnapshotLine::name, .max_length = 200},
            {.name = "quantity", .type = Integer, .member = &SnapshotLine::quantity},
            {.name = "priced_by",
             .type = Text,
             .member = &SnapshotLine::priced_by,
             .max_length = 10,
             .not_null = true},
            {.name = "weight_gr", .type = Real, .member = &SnapshotLine::weight_gr},
            {.name = "purity", .type = Real, .member = &SnapshotLine::purity},
            {.name = "labor_milyem", .type = Real, .member = &SnapshotLine::labor_milyem},
            {.name = "rate_key", .type = Text, .member = &SnapshotLine::rate_key, .max_length = 30},
            {.name = "rate_value", .type = Real, .member = &SnapshotLine::rate_value},
            {.name = "rate_side",
             .type = Text,
             .member = &SnapshotLine::rate_side,
             .max_length = 10,
             .not_null = true},
            {.name = "line_total", .type = Real, .member = &SnapshotLine::line_total},
        }};
    return t;
}

// Both prices of a rate are stored whichever side the checkout used; the side itself is in the
// rate_side of the snapshot and of its lines. rate_key has the same limit of 30 as in the lines,
// so a key that fits one fits the other.
template <> const Table<SnapshotRate>& table_of<SnapshotRate>() {
    // The table does not refuse the same rate_key twice for one sale; a RatesRecord holds each key
    // once, so rows written from one do not repeat. No column keeps the record's key order, which
    // leaves id as the only trace of the order of the inserts. RateEntry's icon is not stored.
    static const Table<SnapshotRate> t = {
        "sale_snapshot_rates",
        {
            {.name = "id", .type = Id, .member = &SnapshotRate::id, .not_null = true},
            {.name = "shop_id",
             .type = Integer,
             .member = &SnapshotRate::shop_id,
             .not_null = true,
             .indexed = true},
            {.name = "sale_id",
             .type = Integer,
             .member = &SnapshotRate::sale_id,
             .not_null = true,
             .indexed = true,
             .references = "sales"},
            {.name = "rate_key",
             .type = Text,
             .member = &SnapshotRate::rate_key,
             .max_length = 30,
             .not_null = true},
            {.name = "name", .type = Text, .member = &SnapshotRate::name, .max_length = 100},
            {.name = "buy", .type = Real, .member = &SnapshotRate::buy},
            {.name = "sell", .type = Real, .member = &SnapshotRate::sell},
        }};
    return t;
}

} // namespace rows
