#pragma once

#include <QString>

// Numbers in the manual dialog's formula line: the shortest decimal that reads back as the
// same double, with at least one digit after the point (5 -> "5.0", 0.12 -> "0.12").
QString formula_number(double value);
