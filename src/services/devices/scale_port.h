#pragma once

#include "domain/scale_line_buffer.h"
#include "domain/scale_reading.h"
#include "services/devices/scale_settings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QSerialPort;
class QTimer;

// The workstation's scale: reads its lines on the event loop of the thread it lives in
// (readyRead), never waiting for the device, and keeps the latest reading with the time it
// came. A port that cannot be opened or is lost is reported once (port_lost) and tried again
// on a timer until it answers (port_opened).
class ScalePort : public QObject {
    Q_OBJECT
public:
    static constexpr int RETRY_MS = 2000;
    // Milliseconds on a steady clock; replaceable so that a reading's age can be set.
    using Clock = std::function<qint64()>;

    explicit ScalePort(QObject* parent = nullptr);
    ~ScalePort() override;

    // Closes what is open and, for a configured port, opens it with these settings.
    void configure(const ScaleSettings& settings);
    const ScaleSettings& settings() const { return settings_; }
    bool configured() const { return settings_.configured(); }
    bool is_open() const;
    // Lets go of the port (another reader, the settings' test, needs it) and takes it again.
    void suspend();
    void resume();
    bool suspended() const { return suspended_; }

    std::optional<ScaleReading> latest() const { return latest_; }
    qint64 latest_age_ms() const;
    // What a weight field may take now (the latest reading when stable and fresh).
    scale_reading::Take take() const;

    // The last word on the connection: empty while open, the reason while lost.
    QString problem() const { return problem_; }
    int open_attempts() const { return open_attempts_; }
    int dropped_lines() const { return lines_.dropped(); }

    void set_retry_interval_ms(int ms);
    void set_clock(Clock clock);

signals:
    // New settings took effect (a scale added, changed or removed).
    void settings_changed();
    void reading_received(const ScaleReading& reading);
    void port_lost(const QString& message);
    void port_opened();

private:
    void try_open();
    void on_ready_read();
    void lose(const QString& why);
    void close_port();

    ScaleSettings settings_;
    QSerialPort* port_ = nullptr;
    QTimer* retry_ = nullptr;
    Clock clock_;
    ScaleLineBuffer lines_;
    std::optional<ScaleReading> latest_;
    qint64 latest_at_ = 0;
    QString problem_;
    bool lost_reported_ = false;
    bool suspended_ = false;
    int open_attempts_ = 0;
};
