// Barcode labels of the entry form: the live preview and printing.
#include "ui/stock_window.h"

#include "domain/stock_rules.h"
#include "models/console.h"
#include "services/barcode_manager.h"
#include "ui/custom_message_box.h"
#include "ui/device_printing.h"
#include "ui/print_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QStandardPaths>
#include <stdexcept>

QString StockWindow::label_name() const {
    return stock_rules::product_name_or_category(txt_name_->text(), cmb_category_->currentText());
}

QString StockWindow::label_weight() const {
    return stock_rules::label_weight(spin_weight_->value());
}

QString StockWindow::preview_path() {
    // The program's own data folder: an installed program's working directory may be any
    // folder, often one the user cannot write or should not find label files in.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) dir = QDir::tempPath();
    return QDir(dir).filePath(QString::fromLatin1(PREVIEW_FILE));
}

void StockWindow::update_barcode_preview() {
    try {
        const QString path = BarcodeManager::generate_barcode_image(
            txt_barcode_->text(), label_name(), label_weight(), preview_path());
        if (path.isEmpty() || !QFile::exists(path)) return;
        QPixmap pixmap;
        if (!pixmap.load(path)) return;
        lbl_barcode_preview_->setPixmap(
            pixmap.scaled(210, 90, Qt::KeepAspectRatio, Qt::FastTransformation));
    } catch (const std::exception& e) {
        console_print(QStringLiteral("Preview error: ") + QString::fromUtf8(e.what()));
    }
}

void StockWindow::print_current_barcode() {
    // A workstation with a tag printer prints the tag there, in its own language.
    if (device_printing::send_tag(this, {txt_barcode_->text(), label_name(), label_weight(),
                                         QString::number(selected_purity(), 'f', 3)}))
        return;
    print_label(txt_barcode_->text(), label_name(), label_weight());
}

void StockWindow::print_piece_label(const Product& product) {
    if (device_printing::send_tag(this, {product.barcode, product.name,
                                         stock_rules::label_weight(product.weight_gr),
                                         QString::number(product.base_purity, 'f', 3)}))
        return;
    print_label(product.barcode, product.name, stock_rules::label_weight(product.weight_gr));
}

void StockWindow::print_label(const QString& code, const QString& name, const QString& weight) {
    try {
        // The file in the temporary folder is shared by every program of the machine that
        // prints labels there; the printer gets the image rendered here, never what the file
        // holds after the print dialog, which another program may have written meanwhile.
        QImage image;
        const QString path = BarcodeManager::generate_barcode_image(code, name, weight, {}, &image);
        if (path.isEmpty() || !QFile::exists(path) || image.isNull())
            throw std::runtime_error("Barkod görseli oluşturulamadı.");

        QPrinter printer(QPrinter::HighResolution);
        if (!PrintDialogs::exec(printer, this, QStringLiteral("Barkod Yazdır"))) return;

        QPainter painter;
        if (!painter.begin(&printer)) throw std::runtime_error("Yazıcı açılamadı.");
        // The painter's origin is the printable rectangle's top-left corner.
        const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
        const QImage scaled =
            image.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(
            QPoint((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2),
            scaled);
        painter.end();
    } catch (const std::exception& e) {
        CustomMessageBox::show_error(this, QStringLiteral("Hata"),
                                     QStringLiteral("Barkod yazdırma hatası: ") +
                                         QString::fromUtf8(e.what()));
    }
}
