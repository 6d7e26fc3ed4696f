// Cart rows and their pricing.
#include "ui/pos_window.h"

#include "domain/amount_format.h"
#include "domain/pricing.h"
#include "models/console.h"
#include "models/sarrafiye_catalogue.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <stdexcept>

namespace {

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

double POSWindow::safe_float(const QTableWidgetItem* item) {
    return item ? pricing::safe_float(item->text()) : 0.0;
}

double POSWindow::get_rate(const QString& key) const {
    return pricing::rate_of_mode(current_rates_, key, transaction_mode_);
}

std::optional<Product> POSWindow::product_of_row(int row) const {
    const QTableWidgetItem* item = cart_table_->item(row, COL_NAME);
    if (!item) return std::nullopt;
    const QVariant v = item->data(Qt::UserRole);
    if (!v.canConvert<Product>()) return std::nullopt;
    return v.value<Product>();
}

QString POSWindow::cell_text(int row, int column) const {
    const QTableWidgetItem* item = cart_table_->item(row, column);
    return item ? item->text() : QString();
}

void POSWindow::set_cell(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = cart_table_->item(row, column))
        item->setText(text);
    else
        cart_table_->setItem(row, column, new QTableWidgetItem(text));
}

int POSWindow::find_row_by_barcode(const QString& barcode) const {
    for (int r = 0; r < cart_table_->rowCount(); ++r) {
        const QTableWidgetItem* item = cart_table_->item(r, COL_BARCODE);
        if (item && item->text() == barcode) return r;
    }
    return -1;
}

void POSWindow::calculate_row(int row) {
    is_programmatic_change_ = true;
    try {
        if (row < 0 || row >= cart_table_->rowCount())
            throw std::runtime_error("row " + std::to_string(row) + " is not in the cart");
        const std::optional<Product> product = product_of_row(row);
        if (!product) throw std::runtime_error("row has no product record");

        const double q = safe_float(cart_table_->item(row, COL_QTY));
        if (product->category == QLatin1String(SARRAFIYE_CATEGORY)) {
            // Without a live rate the coin keeps its total (typed by hand, or 0.00).
            const SarrafiyeCoin* coin = find_sarrafiye(product->name);
            const double p = coin ? get_rate(coin->rate_key) : 0.0;
            if (p > 0) set_cell(row, COL_TOTAL, fixed(p * q, 2));
        } else {
            const double total =
                pricing::piece_line_total(safe_float(cart_table_->item(row, COL_WEIGHT)),
                                          safe_float(cart_table_->item(row, COL_PURITY)),
                                          safe_float(cart_table_->item(row, COL_LABOR)),
                                          safe_float(cart_table_->item(row, COL_RATE)), q);
            set_cell(row, COL_TOTAL, fixed(total, 2));
        }
    } catch (const std::exception& e) {
        console_print(QStringLiteral("Calc Error: ") + QString::fromStdString(e.what()));
    }
    is_programmatic_change_ = false;
    update_grand_totals();
}

void POSWindow::on_table_item_changed(QTableWidgetItem* item) {
    if (is_programmatic_change_ || !item) return;
    switch (item->column()) {
    case COL_QTY:
    case COL_WEIGHT:
    case COL_PURITY:
    case COL_LABOR:
        calculate_row(item->row());
        break;
    case COL_TOTAL:
        update_grand_totals();
        break;
    default:
        // Barcode, name and rate edits count at the row's next recalculation.
        break;
    }
}

void POSWindow::update_grand_totals() {
    double sum = 0.0;
    for (int r = 0; r < cart_table_->rowCount(); ++r) {
        const QTableWidgetItem* item = cart_table_->item(r, COL_TOTAL);
        if (!item) continue;
        QString text = item->text();
        text.remove(QLatin1Char(','));
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v)) sum += v;
    }
    total_label_->setText(format_tl(sum));
}

void POSWindow::clear_cart() {
    cart_table_->setRowCount(0);
    update_grand_totals();
}

void POSWindow::add_to_cart(const Product& product, std::optional<double> override_price,
                            int quantity) {
    const int existing = find_row_by_barcode(product.barcode);
    if (existing >= 0) {
        const QString qty_text = cell_text(existing, COL_QTY);
        int old_qty = 0;
        if (!pricing::parse_quantity(qty_text, &old_qty))
            old_qty = static_cast<int>(pricing::safe_float(qty_text));
        // Written unguarded on purpose: the change handler reprices the row as an edit would.
        set_cell(existing, COL_QTY, QString::number(old_qty + quantity));
        calculate_row(existing);
        return;
    }

    const bool coin = product.category == QLatin1String(SARRAFIYE_CATEGORY);
    is_programmatic_change_ = true;
    const int row = cart_table_->rowCount();
    cart_table_->insertRow(row);
    set_cell(row, COL_BARCODE, product.barcode);
    auto* name_item = new QTableWidgetItem(product.name);
    name_item->setData(Qt::UserRole, QVariant::fromValue(product));
    cart_table_->setItem(row, COL_NAME, name_item);
    set_cell(row, COL_QTY, QString::number(quantity));
    set_cell(row, COL_WEIGHT, coin ? QStringLiteral("-") : fixed(product.weight_gr, 2));
    set_cell(row, COL_PURITY, fixed(product.base_purity, 3));
    set_cell(row, COL_LABOR,
             coin || product.labor_milyem == 0.0 ? QStringLiteral("0.000")
                                                 : fixed(product.labor_milyem, 3));
    set_cell(row, COL_RATE, fixed(get_rate(QStringLiteral("HAS")), 2));
    set_cell(row, COL_TOTAL, fixed(override_price.value_or(0.0) * quantity, 2));

    auto* del = new QPushButton(QStringLiteral("X"), cart_table_);
    del->setMaximumWidth(30);
    del->setStyleSheet(
        QStringLiteral("QPushButton { color: red; font-weight: bold; padding: 0px; }"));
    connect(del, &QPushButton::clicked, this, &POSWindow::handle_delete_button);
    cart_table_->setCellWidget(row, COL_DELETE, del);
    is_programmatic_change_ = false;

    if (override_price)
        update_grand_totals();
    else
        calculate_row(row);
}

void POSWindow::handle_delete_button() {
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button) return;
    for (int r = 0; r < cart_table_->rowCount(); ++r) {
        if (cart_table_->cellWidget(r, COL_DELETE) == button) {
            remove_cart_item(r);
            return;
        }
    }
}

void POSWindow::remove_cart_item(int row) {
    if (row < 0 || row >= cart_table_->rowCount()) return;
    cart_table_->removeRow(row);
    update_grand_totals();
}
