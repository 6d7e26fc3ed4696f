/*
 * Renders a double in plain decimal notation, returning early for NaN and infinity, which would
 * otherwise gain a ".0".
 */
#include "domain/formula_format.h"

#include <QLocale>
#include <cmath>

QString formula_number(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.'))) s += QStringLiteral(".0");
    return s;
}
