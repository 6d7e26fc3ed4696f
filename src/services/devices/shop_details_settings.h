#pragma once

#include "models/shop_details.h"

class QSettings;

// The shop's details the receipt prints, kept in QSettings under "shop/". A key that is
// missing or blank prints nothing.
namespace shop_details_settings {

ShopDetails load(QSettings& settings);
void save(QSettings& settings, const ShopDetails& details);
// The same from and to the workstation's own settings (devices::workstation_settings()).
ShopDetails load();
void save(const ShopDetails& details);

} // namespace shop_details_settings
