#pragma once

#include <QString>

// Why the new stock entry refuses to store a piece, or an empty text when it may: a worked
// piece (not a coin) weighs more than 0 g, and a piece has a name or at least a category.
QString stock_entry_refusal(const QString& category, const QString& name, double weight_gr);
