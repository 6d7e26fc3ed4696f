#include "database/manual_product_queries.h"

#include "database/queries.h"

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
    tx.commit();
    return product;
}

} // namespace queries
