#pragma once

#include "services/devices/raw_printer.h"
#include "ui/device_settings_panel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The receipt printer and the tag printer of the device settings: connection, code page, roll
// width and drawer; connection, language and tag size; a "Test" button for each, which sends a
// short page with what is typed (saved or not) and shows the outcome below it.
class PrinterSettingsPanel : public QWidget, public DeviceSettingsPanel {
    Q_OBJECT
public:
    explicit PrinterSettingsPanel(QWidget* parent = nullptr,
                                  int answer_limit_ms = RawPrinter::DEFAULT_LIMIT_MS);

    void save() override;

    QLineEdit* receipt_connection() const { return txt_receipt_; }
    QSpinBox* code_page() const { return spin_code_page_; }
    QComboBox* roll_width() const { return cmb_width_; }
    QCheckBox* open_drawer() const { return chk_drawer_; }
    QPushButton* receipt_test_button() const { return btn_receipt_test_; }
    QLabel* receipt_status() const { return lbl_receipt_status_; }

    QLineEdit* tag_connection() const { return txt_tag_; }
    QComboBox* tag_language() const { return cmb_language_; }
    QDoubleSpinBox* tag_width() const { return spin_tag_width_; }
    QDoubleSpinBox* tag_height() const { return spin_tag_height_; }
    QComboBox* tag_dpi() const { return cmb_dpi_; }
    QPushButton* tag_test_button() const { return btn_tag_test_; }
    QLabel* tag_status() const { return lbl_tag_status_; }

private:
    QWidget* build_receipt_box();
    QWidget* build_tag_box();
    void load();
    void test_receipt();
    void test_tag();
    // Sends one test job; the button waits for its outcome.
    void run_test(QPushButton* button, QLabel* status, const QString& connection,
                  const QByteArray& bytes, const QByteArray& status_request);

    int answer_limit_ms_;
    QLineEdit* txt_receipt_ = nullptr;
    QSpinBox* spin_code_page_ = nullptr;
    QComboBox* cmb_width_ = nullptr;
    QCheckBox* chk_drawer_ = nullptr;
    QPushButton* btn_receipt_test_ = nullptr;
    QLabel* lbl_receipt_status_ = nullptr;

    QLineEdit* txt_tag_ = nullptr;
    QComboBox* cmb_language_ = nullptr;
    QDoubleSpinBox* spin_tag_width_ = nullptr;
    QDoubleSpinBox* spin_tag_height_ = nullptr;
    QComboBox* cmb_dpi_ = nullptr;
    QPushButton* btn_tag_test_ = nullptr;
    QLabel* lbl_tag_status_ = nullptr;
};
