#pragma once

#include <QString>

// What the manual product dialog hands back to the counter for an unlabelled piece.
struct ManualProductRecord {
    QString name;
    QString category;
    double weight = 0.0;
    double purity = 0.0;
    double labor_milyem = 0.0;
    double profit_tl = 0.0;   // sale mode
    double discount_tl = 0.0; // purchase mode
    double price = 0.0;       // the shown total, two decimals
};
