#pragma once

#include "services/devices/scale_settings.h"
#include "ui/device_settings_panel.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class ScalePort;

// The scale's section of "Cihazlar": port (from the machine's list, or typed), protocol and the
// serial settings, which take the protocol's defaults when the protocol is chosen. "Test"
// reads one line with what the form holds and shows what it read, without waiting on it.
class ScaleSettingsPanel : public QWidget, public DeviceSettingsPanel {
    Q_OBJECT
public:
    static constexpr int TEST_TIMEOUT_MS = 3000;

    // `shared` is the program's scale (may be null): it lets go of the port while a test runs.
    explicit ScaleSettingsPanel(ScalePort* shared = nullptr, QWidget* parent = nullptr);
    ~ScaleSettingsPanel() override;

    void load(const ScaleSettings& settings);
    ScaleSettings settings() const;
    void save() override;

    void run_test();
    bool test_running() const { return probe_ != nullptr; }
    void set_test_timeout_ms(int ms) { test_timeout_ms_ = ms; }

    QComboBox* port_combo() const { return port_; }
    QComboBox* protocol_combo() const { return protocol_; }
    QComboBox* baud_combo() const { return baud_; }
    QComboBox* data_bits_combo() const { return data_bits_; }
    QComboBox* parity_combo() const { return parity_; }
    QComboBox* flow_combo() const { return flow_; }
    QPushButton* test_button() const { return btn_test_; }
    QLabel* test_result() const { return lbl_test_; }

signals:
    void test_finished(const QString& result);

private:
    void apply_serial(const ScaleSettings& settings);
    void finish_test(const QString& result, bool good);

    QPointer<ScalePort> shared_;
    ScalePort* probe_ = nullptr;
    QTimer* test_timer_ = nullptr;
    int test_timeout_ms_ = TEST_TIMEOUT_MS;

    QComboBox* port_ = nullptr;
    QComboBox* protocol_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* data_bits_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* flow_ = nullptr;
    QPushButton* btn_test_ = nullptr;
    QLabel* lbl_test_ = nullptr;
};
