#pragma once

#include "models/stored_receipt.h"

#include <QString>
#include <QVector>

// What a receipt says and how its rows are laid out, without any painting: the printer
// (ui/receipt_printer) measures and draws these rows on the paper given here.
namespace receipt_layout {

enum class Paper {
    Roll80, // 80 mm thermal roll, 72 mm printable, as long as the receipt
    A5,     // 148 x 210 mm sheets
};

struct PaperGeometry {
    double width_mm = 0.0;
    double height_mm = 0.0; // 0: the page is as long as its content (a roll)
    double side_margin_mm = 0.0;
    double top_margin_mm = 0.0;
    double body_points = 0.0; // font size of a Normal row
};

PaperGeometry paper_geometry(Paper paper);

// The paper a printer's page calls for: narrower than 100 mm is a roll, anything else A5.
Paper paper_for_width(double page_width_mm);

enum class Align { Left, Center, Right };

struct Cell {
    QString text;
    Align align = Align::Left;
};

enum class Style {
    Title,   // shop name
    Heading, // "SATIŞ" / "ALIŞ / BOZMA"
    Normal,
    Bold,        // a line's name and total
    Small,       // barcodes under names (A5)
    TableHeader, // column titles (A5)
    Total,       // the grand total
};

// One printed row: cells side by side, each taking its fraction of the printable width and
// wrapping inside it. The fractions of a row add up to 1.
struct Row {
    QVector<Cell> cells;
    QVector<double> widths;
    Style style = Style::Normal;
    bool rule_above = false; // a thin line across the width before the row
};

// "SATIŞ" or "ALIŞ / BOZMA"; a return "İADE" or "İADE (ALIŞ / BOZMA)".
QString transaction_title(const QString& transaction_type);
// "Satış" or "Alış" for a rate side.
QString side_label(const QString& rate_side);
// "Nakit", "Kart" or "Cari" for a stored payment method; an unknown one as it is stored.
QString payment_label(const QString& payment_method);
// The name a customer knows a rate by ("Yeni Çeyrek", "Has Altın"): the name the rates record
// gave it at the checkout, else the coin catalogue's, else the key itself.
QString rate_name(const StoredReceipt& receipt, const QString& rate_key);

// Numbers as the receipt prints them: at least the usual decimals (2 for grams, amounts and
// rates, 3 for purity and labour), more when the stored value has them, so that what is
// printed is the stored value itself.
QString weight_text(double grams);
QString fraction_text(double value);
QString amount_text(double value); // grouped: "36,880.63"

// The rows of a stored receipt on the given paper.
QVector<Row> rows(const StoredReceipt& receipt, Paper paper);

} // namespace receipt_layout
