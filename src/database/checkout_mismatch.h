#pragma once

#include "database/database_error.h"

// The cart's key was found with a sale that holds another cart (it changed after an earlier
// press whose outcome was unknown): that sale is stored, the cart at hand is not. A
// definite error: the cart needs a key of its own before it is pressed again.
class CheckoutMismatch : public DatabaseError {
public:
    explicit CheckoutMismatch(qint64 stored_sale_id)
        : DatabaseError(Kind::Other,
                        QStringLiteral("Önceki satış kaydedildi: Fiş No %1\nEkrandaki sepet ondan "
                                       "farklı ve kaydedilmedi.")
                            .arg(stored_sale_id),
                        QString()),
          stored_sale_id_(stored_sale_id) {}

    qint64 stored_sale_id() const { return stored_sale_id_; }

private:
    qint64 stored_sale_id_;
};
