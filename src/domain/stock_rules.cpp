/*
 * Works out what the stock page lists and what its entry form fills in. Products are split by one
 * category constant: piece_matches() turns away exactly those that coin_rows() counts. For the
 * estimate, preview_rate() supplies a usable rate, and preview_price() and preview_explanation()
 * take the same four numbers, so they must be called with equal arguments to agree. The fixed
 * lists are built on first use and then returned by reference.
 */
#include "domain/stock_rules.h"

#include "domain/formula_format.h"
#include "domain/pricing.h"
#include "models/sarrafiye_catalogue.h"
#include "models/turkish_fold.h"

#include <QHash>
#include <cmath>

namespace stock_rules {

QString search_fold(const QString& text) {
    // As customer names are searched: "BİLEZİK", "bilezik" and "BILEZIK" are one word, and
    // "yuzuk" typed on a keyboard without Turkish letters finds "Yüzük".
    return fold_for_search(text);
}

bool piece_matches(const Product& product, const QString& folded_search) {
    if (product.category == QLatin1String(SARRAFIYE_CATEGORY)) return false;
    if (folded_search.isEmpty()) return true;
    // Name and barcode are folded here but the search text is not, so the caller must pass it
    // through search_fold() first, or a capital letter in it finds nothing.
    return search_fold(product.name).contains(folded_search) ||
           search_fold(product.barcode).contains(folded_search);
}

QVector<CoinCount> coin_rows(const QVector<Product>& products) {
    QVector<CoinCount> rows;
    // Maps a coin name to its row number. Numbers stay valid while the vector grows, which
    // pointers to rows would not.
    QHash<QString, qsizetype> at;
    for (const SarrafiyeCoin& coin : SARRAFIYE_CATALOGUE()) {
        // The size before the append is the number of the row about to be added.
        at.insert(coin.name, rows.size());
        rows.push_back({coin.name, 0});
    }
    const QString category = QString::fromUtf8(SARRAFIYE_CATEGORY);
    for (const Product& p : products) {
        if (p.category != category) continue;
        auto it = at.find(p.name);
        // A name outside the catalogue gets its own row, and the iterator is moved to it so that
        // the addition below serves both cases.
        if (it == at.end()) {
            it = at.insert(p.name, rows.size());
            rows.push_back({p.name, 0});
        }
        rows[*it].quantity += p.stock_quantity;
    }
    return rows;
}

const QVector<PurityChoice>& PURITY_CHOICES() {
    static const QVector<PurityChoice> choices = {
        {QStringLiteral("22 Ayar (0.916)"), 0.916}, {QStringLiteral("18 Ayar (0.750)"), 0.75},
        {QStringLiteral("14 Ayar (0.585)"), 0.585}, {QStringLiteral("8 Ayar (0.333)"), 0.333},
        {QStringLiteral("Has (0.995)"), 0.995},
    };
    return choices;
}

const QStringList& STOCK_CATEGORIES() {
    static const QStringList categories = {
        QStringLiteral("Bilezik"),   QStringLiteral("Yüzük"),       QStringLiteral("Kolye"),
        QStringLiteral("Küpe"),      QStringLiteral("Zincir"),      QStringLiteral("Set"),
        QStringLiteral("Alyans"),    QStringLiteral("Bileklik"),    QStringLiteral("Saat"),
        QStringLiteral("Has Altın"), QStringLiteral("Hurda Altın"), QStringLiteral("Diğer")};
    return categories;
}

QString barcode_prefix(const QString& category) {
    // Tested in this order: "Bileklik" contains neither "Bilezik" nor any earlier word.
    static const QVector<std::pair<QString, QString>> words = {
        {QStringLiteral("Bilezik"), QStringLiteral("BLZ")},
        {QStringLiteral("Yüzük"), QStringLiteral("YZK")},
        {QStringLiteral("Kolye"), QStringLiteral("KLY")},
        {QStringLiteral("Alyans"), QStringLiteral("ALY")},
        {QStringLiteral("Küpe"), QStringLiteral("KPE")},
        {QStringLiteral("Bileklik"), QStringLiteral("BLK")},
        {QStringLiteral("Zincir"), QStringLiteral("ZNC")},
        {QStringLiteral("Set"), QStringLiteral("SET")},
        {QStringLiteral("Saat"), QStringLiteral("SAT")},
    };
    // The first word found wins and case counts: a category with both "Yüzük" and "Set" in it gets
    // "YZK".
    for (const auto& [word, prefix] : words)
        if (category.contains(word)) return prefix;
    return QStringLiteral("OTH");
}

double default_labor(const QString& category, const QString& purity_text, double current) {
    // The zero cases come first: "Has (0.995)" gives 0 for any category, and "Hurda Altın" gives 0
    // for any purity.
    if (purity_text.contains(QLatin1String("Has")) || category.contains(QLatin1String("Hurda")))
        return 0.0;
    // "Bilezik" in 22 carat gets 0.120. "Has Altın" in 22 carat falls through and keeps what the
    // form already holds.
    if (!category.contains(QLatin1String("Has"))) return 0.120;
    return current;
}

double preview_rate(const RatesRecord& rates) {
    const RateEntry* has = rates.find(QStringLiteral("HAS"));
    // Infinity and NaN are replaced as well, since either would spread through the whole estimate.
    if (!has || has->sell == 0.0 || !std::isfinite(has->sell)) return FALLBACK_HAS_RATE;
    return has->sell;
}

double preview_price(double weight, double purity, double labor, double rate) {
    return pricing::piece_line_total(weight, purity, labor, rate, 1);
}

QString preview_explanation(double weight, double purity, double labor, double rate) {
    // The four texts go into one arg() call, which fills all markers in a single pass and never
    // searches the inserted texts for markers.
    return QStringLiteral("%1gr x (%2+%3) x %4")
        .arg(formula_number(weight), formula_number(purity), formula_number(labor),
             formula_number(rate));
}

QString label_weight(double weight) {
    return QString::number(weight, 'f', 2) + QStringLiteral("gr");
}

QString product_name_or_category(const QString& name, const QString& category) {
    return name.isEmpty() ? category : name;
}

} // namespace stock_rules
