/*
 * Builds two forms, one for each printer, fills them from the stored settings and writes them back
 * on save(). Between the two, the widgets hold the only copy of what was typed. The test buttons
 * read the widgets and not the stored settings, turn them into the bytes of a sample page and pass
 * these to run_test(). That starts a RawPrinter job and returns at once; the outcome arrives later
 * by signal and ends up in the status label beside the button.
 */
#include "ui/printer_settings_panel.h"

#include "domain/escpos_receipt.h"
#include "domain/tag_language.h"
#include "services/devices/receipt_printer_settings.h"
#include "services/devices/tag_printer_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr char NOTE_STYLE[] = "color: #666666; font-size: 11px;";
constexpr char TEST_STYLE[] =
    "QPushButton { background-color: #B8860B; color: white; font-weight: bold; "
    "border-radius: 6px; padding: 4px 16px; }"
    "QPushButton:hover { background-color: #D4AF37; }"
    "QPushButton:disabled { background-color: #cccccc; color: #777777; }";
// Shared by both connection fields: a network printer, a device file or a CUPS queue.
constexpr char CONNECTION_HINT[] = "tcp://192.168.1.50:9100, file:/dev/usb/lp0 ya da cups:KUYRUK";

// Created without a parent; the layout it is added to hands it to the box. The Maximum policy
// keeps a note from growing taller than its text when the form has room to spare.
QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    label->setStyleSheet(QString::fromLatin1(NOTE_STYLE));
    return label;
}

QLabel* status_label(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Sets colour and text together, so the grey of a running test never stays on a finished one.
void show_status(QLabel* label, bool ok, const QString& text) {
    label->setStyleSheet(ok ? QStringLiteral("color: #28a745; font-weight: bold;")
                            : QStringLiteral("color: #dc3545; font-weight: bold;"));
    label->setText(text);
}

} // namespace

// Both boxes have to be built before load(), which writes into their widgets without testing them.
// The time limit is only kept here and passed to each test job.
PrinterSettingsPanel::PrinterSettingsPanel(QWidget* parent, int answer_limit_ms)
    : QWidget(parent), answer_limit_ms_(answer_limit_ms) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(build_receipt_box());
    layout->addWidget(build_tag_box());
    layout->addStretch(1);
    load();
}

QWidget* PrinterSettingsPanel::build_receipt_box() {
    auto* box = new QGroupBox(QStringLiteral("🧾 Fiş Yazıcısı (ESC/POS)"));
    auto* form = new QFormLayout(box);
    txt_receipt_ = new QLineEdit;
    txt_receipt_->setObjectName(QStringLiteral("ReceiptConnection"));
    txt_receipt_->setPlaceholderText(QString::fromUtf8(CONNECTION_HINT));
    form->addRow(QStringLiteral("Bağlantı:"), txt_receipt_);
    form->addRow(QString(), note(QStringLiteral("Boş bırakılırsa fiş, yazdırma penceresiyle "
                                                "basılır.")));

    spin_code_page_ = new QSpinBox;
    // ESC t takes the table number as a single byte, hence 0 to 255.
    spin_code_page_->setRange(0, 255);
    form->addRow(QStringLiteral("Kod sayfası (ESC t):"), spin_code_page_);
    form->addRow(QString(),
                 note(QStringLiteral("Türkçe harfler PC857 ile basılır. Epson ve uyumlularında "
                                     "PC857 numarası 13'tür; başka markalar bu tabloyu farklı "
                                     "numaralandırır, yazıcınızın kılavuzuna bakın.")));

    cmb_width_ = new QComboBox;
    // The number behind each entry is the width in millimetres. load() finds the entry by it and
    // save() and the test read it, so the label can be reworded freely while the number has to
    // stay.
    cmb_width_->addItem(QStringLiteral("80 mm (48 karakter)"), 80);
    cmb_width_->addItem(QStringLiteral("58 mm (32 karakter)"), 58);
    form->addRow(QStringLiteral("Rulo genişliği:"), cmb_width_);

    chk_drawer_ = new QCheckBox(QStringLiteral("Nakit satışta çekmeceyi aç"));
    form->addRow(QString(), chk_drawer_);

    btn_receipt_test_ = new QPushButton(QStringLiteral("Test"));
    btn_receipt_test_->setObjectName(QStringLiteral("ReceiptTestBtn"));
    btn_receipt_test_->setStyleSheet(QString::fromLatin1(TEST_STYLE));
    lbl_receipt_status_ = status_label(QStringLiteral("ReceiptTestStatus"));
    auto* row = new QHBoxLayout;
    row->addWidget(btn_receipt_test_);
    row->addWidget(lbl_receipt_status_, 1);
    form->addRow(QString(), row);
    connect(btn_receipt_test_, &QPushButton::clicked, this, &PrinterSettingsPanel::test_receipt);
    return box;
}

QWidget* PrinterSettingsPanel::build_tag_box() {
    auto* box = new QGroupBox(QStringLiteral("🏷️ Etiket Yazıcısı (ZPL / TSPL)"));
    auto* form = new QFormLayout(box);
    txt_tag_ = new QLineEdit;
    txt_tag_->setObjectName(QStringLiteral("TagConnection"));
    txt_tag_->setPlaceholderText(QString::fromUtf8(CONNECTION_HINT));
    form->addRow(QStringLiteral("Bağlantı:"), txt_tag_);
    form->addRow(QString(), note(QStringLiteral("Boş bırakılırsa etiket, yazdırma penceresiyle "
                                                "basılır.")));

    cmb_language_ = new QComboBox;
    // The data is the text that language_from_text() reads back in save() and test_tag(), not the
    // label shown.
    cmb_language_->addItem(QStringLiteral("ZPL (Zebra)"),
                           tag_language::language_text(tag_language::Language::Zpl));
    cmb_language_->addItem(QStringLiteral("TSPL (TSC ve uyumlular)"),
                           tag_language::language_text(tag_language::Language::Tspl));
    form->addRow(QStringLiteral("Dil:"), cmb_language_);

    auto size_box = [] {
        auto* spin = new QDoubleSpinBox;
        // The spin box clamps what load() sets: a stored width of 250 would show as 200.0, and the
        // next save() would store that.
        spin->setRange(5.0, 200.0);
        spin->setDecimals(1);
        spin->setSingleStep(0.5);
        spin->setSuffix(QStringLiteral(" mm"));
        return spin;
    };
    spin_tag_width_ = size_box();
    spin_tag_height_ = size_box();
    auto* size_row = new QHBoxLayout;
    size_row->addWidget(spin_tag_width_);
    size_row->addWidget(new QLabel(QStringLiteral("×")));
    size_row->addWidget(spin_tag_height_);
    size_row->addStretch(1);
    form->addRow(QStringLiteral("Basılabilir alan:"), size_row);
    form->addRow(QString(),
                 note(QStringLiteral("Kuyruklu (halter) kuyum etiketinde yalnızca basılan "
                                     "kanadın ölçüsü: 60 × 10 mm etikette 22 × 10 mm.")));

    cmb_dpi_ = new QComboBox;
    // The bare number is kept as data, since load() searches by it and save() stores it.
    for (int dpi : {203, 300, 600})
        cmb_dpi_->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    form->addRow(QStringLiteral("Çözünürlük:"), cmb_dpi_);

    btn_tag_test_ = new QPushButton(QStringLiteral("Test"));
    btn_tag_test_->setObjectName(QStringLiteral("TagTestBtn"));
    btn_tag_test_->setStyleSheet(QString::fromLatin1(TEST_STYLE));
    lbl_tag_status_ = status_label(QStringLiteral("TagTestStatus"));
    auto* row = new QHBoxLayout;
    row->addWidget(btn_tag_test_);
    row->addWidget(lbl_tag_status_, 1);
    form->addRow(QString(), row);
    connect(btn_tag_test_, &QPushButton::clicked, this, &PrinterSettingsPanel::test_tag);
    return box;
}

// Runs once, from the constructor; settings stored elsewhere afterwards do not show up in an open
// panel.
void PrinterSettingsPanel::load() {
    const ReceiptPrinterSettings receipt = ReceiptPrinterSettings::load();
    txt_receipt_->setText(receipt.connection);
    spin_code_page_->setValue(receipt.code_page);
    cmb_width_->setCurrentIndex(cmb_width_->findData(receipt.width_mm));
    chk_drawer_->setChecked(receipt.open_drawer);

    const TagPrinterSettings tag = TagPrinterSettings::load();
    txt_tag_->setText(tag.connection);
    cmb_language_->setCurrentIndex(
        cmb_language_->findData(tag_language::language_text(tag.language)));
    spin_tag_width_->setValue(tag.width_mm);
    spin_tag_height_->setValue(tag.height_mm);
    int dpi_index = cmb_dpi_->findData(tag.dpi);
    // A stored resolution outside the list gets an entry of its own, so save() writes it back
    // unchanged: 406 is added as "406 dpi" at index 3 and selected. Without it the index would be
    // -1, the box blank and the number read back 0.
    if (dpi_index < 0) {
        cmb_dpi_->addItem(QStringLiteral("%1 dpi").arg(tag.dpi), tag.dpi);
        dpi_index = cmb_dpi_->count() - 1;
    }
    cmb_dpi_->setCurrentIndex(dpi_index);
}

// Each settings object is filled completely from the widgets before it is saved. An empty
// connection is stored as it is; it means printing through the print dialog.
void PrinterSettingsPanel::save() {
    ReceiptPrinterSettings receipt;
    receipt.connection = txt_receipt_->text().trimmed();
    receipt.code_page = spin_code_page_->value();
    receipt.width_mm = cmb_width_->currentData().toInt();
    receipt.open_drawer = chk_drawer_->isChecked();
    receipt.save();

    TagPrinterSettings tag;
    tag.connection = txt_tag_->text().trimmed();
    // Falls back to ZPL when the entry's text names no known language; test_tag() does the same,
    // so a test prints in the language that would be saved.
    tag.language = tag_language::language_from_text(cmb_language_->currentData().toString())
                       .value_or(tag_language::Language::Zpl);
    tag.width_mm = spin_tag_width_->value();
    tag.height_mm = spin_tag_height_->value();
    tag.dpi = cmb_dpi_->currentData().toInt();
    tag.save();
}

// Uses the width and code page as they stand on the screen, so a code page can be tried out before
// it is saved. The drawer checkbox is not read here.
void PrinterSettingsPanel::test_receipt() {
    escpos::ReceiptOptions options;
    options.columns = escpos::columns_for_width(cmb_width_->currentData().toInt());
    options.code_page = spin_code_page_->value();
    run_test(btn_receipt_test_, lbl_receipt_status_, txt_receipt_->text(),
             escpos::test_receipt_bytes(options, QDateTime::currentDateTime()),
             escpos::status_request());
}

void PrinterSettingsPanel::test_tag() {
    const tag_language::Language language =
        tag_language::language_from_text(cmb_language_->currentData().toString())
            .value_or(tag_language::Language::Zpl);
    const tag_language::TagSize size{spin_tag_width_->value(), spin_tag_height_->value(),
                                     cmb_dpi_->currentData().toInt()};
    // The name carries the Turkish letters outside ASCII, so a wrong encoding shows on the printed
    // tag.
    const tag_language::TagContent content{QStringLiteral("TEST-12345"),
                                           QStringLiteral("Test Etiketi ÇĞİÖŞÜ"),
                                           QStringLiteral("12.50gr"), QStringLiteral("0.916")};
    run_test(btn_tag_test_, lbl_tag_status_, txt_tag_->text(),
             tag_language::tag_bytes(language, content, size),
             tag_language::status_request(language));
}

// Returns before the job has an outcome. Each call works on its own button and label, so a receipt
// test and a tag test can run side by side.
void PrinterSettingsPanel::run_test(QPushButton* button, QLabel* status, const QString& connection,
                                    const QByteArray& bytes, const QByteArray& status_request) {
    // Left before the button is disabled: no job starts here, so no finished signal would enable
    // it again.
    if (connection.trimmed().isEmpty()) {
        show_status(status, false, QStringLiteral("Önce yazıcının bağlantısını yazın."));
        return;
    }
    // Stays disabled until finished arrives, which keeps a second press from starting another job
    // for the same printer.
    button->setEnabled(false);
    status->setStyleSheet(QStringLiteral("color: #666666;"));
    status->setText(QStringLiteral("Gönderiliyor..."));
    // The panel is the job's parent, so closing the panel during a test destroys the job too. As
    // the context of the connection it also keeps the lambda from running once the button and
    // label are gone.
    auto* job = new RawPrinter(answer_limit_ms_, this);
    connect(job, &RawPrinter::finished, this,
            [job, button, status](bool ok, const QString& message) {
                // Deleted later and not at once, because this code runs inside a signal of the job
                // itself.
                job->deleteLater();
                button->setEnabled(true);
                show_status(status, ok, message);
            });
    // Sent only after the connection is made, so an outcome reported from within send() is not
    // missed.
    job->send(connection, bytes, status_request);
}
