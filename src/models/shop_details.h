#pragma once

#include <QString>

// What the receipt prints of the shop under its name: kept per workstation (the "Cihazlar"
// dialog's "Dükkân Bilgileri"), read when a receipt is printed. An empty field prints nothing.
struct ShopDetails {
    QString address; // may hold line breaks
    QString phone;
    QString tax_office;
    QString tax_number;

    bool operator==(const ShopDetails&) const = default;
};
