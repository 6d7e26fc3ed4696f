/*
 * Writes the scrap gold movements and sums them into a stock. Each of the three recording
 * functions fills in ScrapMovement rows with signed grams and hands them to store(), which adds
 * the journal and audit rows. The buy-back and return functions run inside a transaction the
 * caller has opened, while send_to_refinery() opens its own. The two that take scrap out first
 * read the balance through stock_of() with a lock, compare the whole amount with it, and only then
 * store, passing the balance along so that it follows each movement.
 */
#include "database/scrap_queries.h"

#include "database/audit_trail.h"
#include "database/shop_scope.h"
#include "database/sql_values.h"
#include "database/stock_journal.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlError>
#include <cmath>

namespace scrap_queries {

namespace {

const QString TABLE = QStringLiteral("scrap_gold_movements");

// Rows that stop short of what the statement must return: the driver reports a failure met
// while fetching (a deadlock or a cluster conflict, which rolled the transaction back) only on
// the query, and the writes after it must not go on without their transaction.
[[noreturn]] void throw_short_read(const QSqlQuery& q, bool mysql) {
    if (q.lastError().isValid()) throw DatabaseError::from_sql_error(q.lastError(), mysql);
    throw DatabaseError(QStringLiteral("scrap_gold_movements: rows missing from a read"));
}

// The shop's stock. With `lock`, MySQL locks the shop's rows until the caller's transaction
// ends, so that two writes that take scrap out cannot both take the same grams (SQLite's write
// transaction holds the whole file anyway).
ScrapStock stock_of(Session& s, int shop_id, bool lock) {
    // An aggregate without GROUP BY returns one row even for a shop with no movements, so a
    // missing row can only mean a failed read. The sums are NULL for such a shop, and to_double()
    // turns them into 0.
    QSqlQuery q = s.exec(QStringLiteral("SELECT COUNT(*), SUM(has_grams), SUM(raw_grams) FROM "
                                        "scrap_gold_movements WHERE shop_id = ?%1")
                             .arg(lock && s.is_mysql() ? QStringLiteral(" FOR UPDATE") : QString()),
                         {shop_id});
    if (!q.next()) throw_short_read(q, s.is_mysql());
    return {sql_values::to_double(q.value(1)), sql_values::to_double(q.value(2))};
}

QString grams_text(double g) {
    return QString::number(g, 'f', 3);
}

// The movement's row, its journal row and its audit row. `balance`, when given, is the stock
// before it (read under the lock) and is moved by it; a buy-back only adds and takes no lock,
// so its audit row keeps the movement alone.
void store(Session& s, ScrapMovement& m, const std::optional<Product>& product, double* balance) {
    if (m.user_login.isNull() && !s.user_login().isEmpty()) m.user_login = s.user_login();
    // This insert comes first because it writes the new id and the stored shop_id back into `m`,
    // and the journal and audit rows below copy them.
    shop_scope::insert_row(s, m);

    StockJournalEntry j;
    j.shop_id = m.shop_id;
    j.product_id = product ? product->id : 0;
    j.product_name = product ? product->name : QStringLiteral("Rafineriye Gönderim");
    j.category = QString(); // not a product count: the product sums pass it by
    // The movement is told in grams alone. The piece count is only repeated in resulting_quantity,
    // so this entry changes no count.
    j.quantity_change = 0;
    j.resulting_quantity = product ? product->stock_quantity : 0;
    j.grams = m.has_grams;
    j.cause = QString::fromLatin1(stock_journal_cause::SCRAP);
    j.source_id = m.sale_id;
    j.created_at = m.created_at;
    QVector<StockJournalEntry> one = {j};
    stock_journal::record_stock_changes(s, one);

    QJsonObject before;
    QJsonObject after = {{QStringLiteral("cause"), m.cause},
                         {QStringLiteral("has_grams"), m.has_grams},
                         {QStringLiteral("raw_grams"), m.raw_grams}};
    // With a balance of 10.0 and a movement of -2.5, the audit row shows 10.0 before and 7.5
    // after, and the caller's variable is left at 7.5 for its next movement.
    if (balance) {
        before.insert(QStringLiteral("scrap_has_grams"), *balance);
        *balance += m.has_grams;
        after.insert(QStringLiteral("scrap_has_grams"), *balance);
    }
    if (m.sale_id) after.insert(QStringLiteral("sale_id"), m.sale_id);
    if (m.product_id) after.insert(QStringLiteral("product_id"), m.product_id);
    if (!m.note.isEmpty()) after.insert(QStringLiteral("note"), m.note);
    // QString::number() writes the minus itself, so only the plus is added: 1.5 gives "+1.500" and
    // -2.5 gives "-2.500".
    const QString sign = m.has_grams >= 0 ? QStringLiteral("+") : QString();
    QString subject = QStringLiteral("Hurda %1%2 gr has").arg(sign, grams_text(m.has_grams));
    if (m.sale_id) subject += QStringLiteral(" (Fiş No %1)").arg(m.sale_id);
    audit_trail::record_audit(s, QLatin1String(audit_kind::SCRAP_GOLD), TABLE, m.id, subject,
                              before, after, m.shop_id);
}

} // namespace

bool is_scrap(const Product& product) {
    return product.category == QString::fromUtf8(SCRAP_CATEGORY) ||
           product.barcode.startsWith(QLatin1String("MAN-"));
}

// The id is taken from column 0 whatever `first` is, so the query must select it first, with the
// five PIECE_COLUMNS in their fixed order from `first` on. Other members, the stock count among
// them, stay at their defaults.
Product piece_of(const QSqlQuery& q, int first) {
    Product p;
    p.id = q.value(0).toLongLong();
    p.barcode = sql_values::to_text(q.value(first));
    p.name = sql_values::to_text(q.value(first + 1));
    p.category = sql_values::to_text(q.value(first + 2));
    p.weight_gr = sql_values::to_double(q.value(first + 3));
    p.base_purity = sql_values::to_double(q.value(first + 4));
    return p;
}

void record_buyback_scrap(Session& s, int shop_id, qint64 sale_id,
                          const QVector<queries::CheckoutLine>& lines,
                          const QHash<qint64, Product>& pieces, const QHash<qint64, int>& stock) {
    const QDateTime at = sql_values::now();
    for (const queries::CheckoutLine& line : lines) {
        const auto it = pieces.constFind(line.product_id);
        if (it == pieces.cend() || !is_scrap(*it)) continue;
        Product piece = *it;
        // piece_of() does not read the count, so it is filled in here for the journal's
        // resulting_quantity; an id absent from `stock` gives 0.
        piece.stock_quantity = stock.value(piece.id);
        ScrapMovement m;
        m.shop_id = shop_id;
        m.created_at = at;
        // Two pieces of 5 g at purity 0.916 give 10 g raw and 9.16 g has.
        m.raw_grams = piece.weight_gr * line.quantity;
        m.has_grams = piece.weight_gr * piece.base_purity * line.quantity;
        m.quantity = line.quantity;
        m.cause = QString::fromLatin1(scrap_cause::BUYBACK);
        m.sale_id = sale_id;
        m.product_id = line.product_id;
        store(s, m, piece, nullptr);
    }
}

void record_return_scrap(Session& s, int shop_id, qint64 return_id, qint64 buyback_id,
                         const QMap<qint64, int>& returned) {
    if (returned.isEmpty()) return;
    // What the buy-back brought in, per product: grams and pieces.
    QSqlQuery q = s.exec(QStringLiteral("SELECT product_id, SUM(has_grams), SUM(raw_grams), "
                                        "SUM(quantity) FROM scrap_gold_movements WHERE shop_id = "
                                        "? AND sale_id = ? AND cause = ? GROUP BY product_id"),
                         {shop_id, buyback_id, QString::fromLatin1(scrap_cause::BUYBACK)});
    struct In {
        double has = 0.0;
        double raw = 0.0;
        int pieces = 0;
    };
    QHash<qint64, In> in;
    while (q.next())
        in.insert(q.value(0).toLongLong(),
                  {sql_values::to_double(q.value(1)), sql_values::to_double(q.value(2)),
                   sql_values::to_int(q.value(3))});
    // Having no rows is a normal result here, unlike in stock_of(), so only an error reported by
    // the driver counts as a failed read.
    if (q.lastError().isValid()) throw_short_read(q, s.is_mysql());
    q = QSqlQuery();
    QVector<ScrapMovement> out;
    double taken = 0.0;
    const QDateTime at = sql_values::now();
    for (auto i = returned.cbegin(); i != returned.cend(); ++i) {
        const auto it = in.constFind(i.key());
        // A product without a buy-back movement under this sale added no scrap, so its return
        // takes none out. The test on pieces also keeps the divisions below from dividing by zero.
        if (it == in.cend() || it->pieces <= 0) continue;
        ScrapMovement m;
        m.shop_id = shop_id;
        m.created_at = at;
        // The buy-back's own totals are shared out by piece, so a later change to the product's
        // weight or purity has no effect. If 2 pieces brought in 9.16 g has, returning 1 gives
        // -4.58.
        m.has_grams = -it->has * i.value() / it->pieces;
        m.raw_grams = -it->raw * i.value() / it->pieces;
        m.quantity = -i.value();
        m.cause = QString::fromLatin1(scrap_cause::RETURN);
        m.sale_id = return_id;
        m.product_id = i.key();
        // The movement is negative, so subtracting it makes `taken` grow as a positive total.
        taken -= m.has_grams;
        out << m;
    }
    if (out.isEmpty()) return;
    // The lock is taken only once there is something to take out. The total of all products is
    // checked before the first store(), so a refusal comes before any movement is written.
    double balance = stock_of(s, shop_id, true).has_grams;
    if (taken > balance + GRAM_TOLERANCE)
        throw DatabaseError(
            QStringLiteral("Hurda stoku yetersiz: bu alışın %1 gr has hurdası iade edilemez, "
                           "stokta %2 gr has var (rafineriye gönderilmiş olabilir). İade "
                           "kaydedilmedi.")
                .arg(grams_text(taken), grams_text(std::max(balance, 0.0))));
    // The same balance runs through the loop, so each audit row starts where the one before it
    // ended.
    for (ScrapMovement& m : out)
        store(s, m, queries::load_product(s, m.product_id), &balance);
}

ScrapStock scrap_stock(Session& s) {
    return stock_of(s, s.shop_id(), false);
}

QVector<ScrapMovement> movements_of_shop(Session& s) {
    return rows::read_all<ScrapMovement>(
        s.exec(QStringLiteral("SELECT %1 FROM scrap_gold_movements WHERE shop_id = ? ORDER BY id")
                   .arg(rows::select_list<ScrapMovement>()),
               {s.shop_id()}));
}

ScrapMovement send_to_refinery(Session& s, double has_grams, const QString& note) {
    // NaN compares false with everything and would pass both this test and the stock test below,
    // hence the isfinite() check.
    if (!std::isfinite(has_grams) || has_grams <= 0.0)
        throw DatabaseError(QStringLiteral("Rafineriye gönderilecek has gram sıfırdan büyük "
                                           "olmalıdır. Kayıt yapılmadı."));
    // The transaction must be open before the locked read, since the row locks last only until it
    // ends.
    Transaction t(s);
    const int shop = s.shop_id();
    double balance = stock_of(s, shop, true).has_grams;
    // With 10 g in stock, a request for 10.0000005 passes and one for 10.001 is refused. A balance
    // can therefore end a hair below zero, which the message shows as 0.
    if (has_grams > balance + GRAM_TOLERANCE)
        throw DatabaseError(QStringLiteral("Hurda stokunda %1 gr has var; %2 gr has "
                                           "gönderilemez. Kayıt yapılmadı.")
                                .arg(grams_text(std::max(balance, 0.0)), grams_text(has_grams)));
    ScrapMovement m;
    m.shop_id = shop;
    m.has_grams = -has_grams;
    // Only fine gold is deducted, so a refinery entry leaves the shop's raw gram sum as it was.
    m.raw_grams = 0.0;
    m.cause = QString::fromLatin1(scrap_cause::REFINERY);
    m.note = note.trimmed();
    store(s, m, std::nullopt, &balance);
    t.commit();
    return m;
}

} // namespace scrap_queries
