#pragma once

#include "models/customer_transaction.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// How the customer page words and colours balances, kept free of widgets. A positive balance
// is owed by the customer ("Borç"), a negative one by the shop ("Alacak").
namespace customer_balances {

struct UnitBalance {
    QString unit;
    double value = 0.0;
};

// The unit of a stored transaction: an empty currency is "TL".
QString unit_of(const CustomerTransaction& t);

// One balance per unit, summed over the transactions (a payment counts negative), in the
// order in which the units first appear in the given (newest first) history.
QVector<UnitBalance> unit_balances(const QVector<CustomerTransaction>& newest_first);

// The lines of the balance box: TL first when above 0.01 either way, then the other units
// from 0.001 on, e.g. "2,950.00 TL (Borç)", "100.00 USD (Alacak)".
QStringList balance_lines(const QVector<UnitBalance>& balances);

struct Look {
    QString text;
    int font_px = 0;
    QString color; // empty: the ordinary text colour
};

// The balance box: "0.00 TL" in #333 at 28px without lines; several lines at 18px in #333;
// one line at 28px, red for a debt and green for a credit.
Look balance_box(const QStringList& lines);

// The list's "Bakiye: " text of the stored lira balance, with its colour.
Look list_balance(double current_balance);

// History cells: "20.12.2026 14:05", "BORÇ"/"TAHSİLAT", and the colour of the amount cells.
QString history_date(const QDateTime& date);
QString type_label(const QString& transaction_type);
QString type_color(const QString& transaction_type);

} // namespace customer_balances
