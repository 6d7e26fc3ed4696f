#pragma once

#include <QString>

// One row of `sale_snapshot_rates`: an entry of the rates record a checkout was priced from.
struct SnapshotRate {
    qint64 id = 0;
    int shop_id = 1;
    qint64 sale_id = 0;
    QString rate_key;
    QString name;
    double buy = 0.0;
    double sell = 0.0;
};
