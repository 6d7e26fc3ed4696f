#include "database/manual_product_queries.h"

#include "database/audit_trail.h"
#include "database/queries.h"
#include "database/write_once.h"

#include <QRandomGenerator>

namespace queries {

Product create_manual_product(Session& s, const QString& name, const QString& category,
                              double weight, double purity, double labor_milyem) {
    Product product;
    product.barcode =
        QStringLiteral("MAN-%1").arg(QRandomGenerator::global()->bounded(10000, 100000));
    product.name = name;
    product.category = category;
    product.weight_gr = weight;
    product.base_purity = purity;
    product.labor_milyem = labor_milyem;
    product.stock_quantity = 0;
    Transaction tx(s);
    insert_product(s, product);
    audit_trail::audit_product_added(s, QLatin1String(audit_kind::PRODUCT_ADD), product);
    tx.commit();
    return product;
}

Product create_manual_product_once(Session& s, const QString& key, const QString& name,
                                   const QString& category, double weight, double purity,
                                   double labor_milyem) {
    Product product;
    OnceOptions options;
    options.tables = {QStringLiteral("products")};
    const OnceResult stored = run_exactly_once(
        s, key, QStringLiteral("manual_product"), s.shop_id(),
        QStringLiteral("Connection lost, retrying add_manual_product..."),
        [&](int) {
            // A fresh code in every attempt.
            product = create_manual_product(s, name, category, weight, purity, labor_milyem);
            return OnceResult{product.id, {}};
        },
        options);
    if (!stored.stored_earlier) return product;
    const std::optional<Product> earlier = find_product_by_id(s, stored.row_id);
    if (!earlier) throw DatabaseError(QStringLiteral("Ürün bulunamadı: #%1").arg(stored.row_id));
    return *earlier;
}

} // namespace queries
