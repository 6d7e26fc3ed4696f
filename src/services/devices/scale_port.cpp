/*
 * Keeps a serial connection to the scale and remembers its latest reading. configure() or resume()
 * leads to try_open(); once open, on_ready_read() turns bytes into lines and lines into readings,
 * and take() judges the newest one by its age. When opening fails or the device vanishes, lose()
 * closes the port, forgets the reading and starts a timer that calls try_open() until it succeeds.
 * While suspended, neither opening nor reporting a loss takes place.
 */
#include "services/devices/scale_port.h"

#include "models/console.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

namespace {

// An unknown or empty key means no parity.
QSerialPort::Parity parity_of(const QString& key) {
    if (key == QLatin1String("even")) return QSerialPort::EvenParity;
    if (key == QLatin1String("odd")) return QSerialPort::OddParity;
    if (key == QLatin1String("mark")) return QSerialPort::MarkParity;
    if (key == QLatin1String("space")) return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl flow_of(const QString& key) {
    if (key == QLatin1String("hardware")) return QSerialPort::HardwareControl;
    if (key == QLatin1String("software")) return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

// Counts from the first call and not from the time of day, so setting the system clock does not
// change a reading's age.
qint64 steady_ms() {
    static QElapsedTimer since_start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since_start.elapsed();
}

} // namespace

ScalePort::ScalePort(QObject* parent)
    : QObject(parent), retry_(new QTimer(this)), clock_(steady_ms) {
    retry_->setInterval(RETRY_MS);
    connect(retry_, &QTimer::timeout, this, &ScalePort::try_open);
}

ScalePort::~ScalePort() {
    close_port();
}

void ScalePort::configure(const ScaleSettings& settings) {
    // The old port goes first, so that none of its data arrives under the new settings. Clearing
    // lost_reported_ further down lets a failure of the new port be announced afresh.
    close_port();
    retry_->stop();
    settings_ = settings;
    latest_.reset();
    lines_.clear();
    problem_.clear();
    lost_reported_ = false;
    emit settings_changed();
    if (configured() && !suspended_) try_open();
}

bool ScalePort::is_open() const {
    return port_ && port_->isOpen();
}

// The latest reading is kept and goes on ageing, since only configure() and lose() clear it.
void ScalePort::suspend() {
    suspended_ = true;
    retry_->stop();
    close_port();
}

void ScalePort::resume() {
    if (!suspended_) return;
    suspended_ = false;
    if (configured()) try_open();
}

// -1 stands for no reading. One taken at 1200 with the clock now at 1500 is 300 ms old.
qint64 ScalePort::latest_age_ms() const {
    return latest_ ? clock_() - latest_at_ : -1;
}

scale_reading::Take ScalePort::take() const {
    if (!configured()) return {std::nullopt, scale_reading::NO_READING};
    return scale_reading::take(latest_, latest_age_ms());
}

void ScalePort::set_retry_interval_ms(int ms) {
    retry_->setInterval(ms);
}

void ScalePort::set_clock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock(steady_ms);
}

void ScalePort::try_open() {
    if (!configured() || suspended_ || is_open()) return;
    ++open_attempts_;
    // A port object can still be held although it is no longer open; it is dropped before a new
    // one takes its place.
    close_port();
    port_ = new QSerialPort(this);
    port_->setPortName(settings_.port.trimmed());
    // Opened for reading only: the scale is listened to and is sent nothing.
    if (!port_->open(QIODevice::ReadOnly)) {
        lose(port_->errorString());
        return;
    }
    // Set after opening: on some systems the device takes them only while open.
    const bool set = port_->setBaudRate(settings_.baud) &&
                     port_->setDataBits(QSerialPort::DataBits(settings_.data_bits)) &&
                     port_->setParity(parity_of(settings_.parity)) &&
                     port_->setStopBits(QSerialPort::OneStop) &&
                     port_->setFlowControl(flow_of(settings_.flow));
    if (!set) {
        lose(port_->errorString());
        return;
    }
    // Connected only once the port is open and set up, so a failure above reaches lose() once,
    // through the direct call.
    connect(port_, &QSerialPort::readyRead, this, &ScalePort::on_ready_read);
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A vanished device (unplugged, its relay gone) ends the connection; a framing or
        // parity slip on one byte does not.
        if (e == QSerialPort::ResourceError || e == QSerialPort::PermissionError ||
            e == QSerialPort::DeviceNotFoundError || e == QSerialPort::ReadError)
            QMetaObject::invokeMethod(
                this, [this, why = port_ ? port_->errorString() : QString()] { lose(why); },
                Qt::QueuedConnection);
    });
    retry_->stop();
    // Bytes left from an earlier connection must not join the first line of this one.
    lines_.clear();
    problem_.clear();
    lost_reported_ = false;
    console_print(QStringLiteral("Tartı bağlandı: %1").arg(settings_.port));
    emit port_opened();
}

void ScalePort::on_ready_read() {
    if (!port_) return;
    const QList<QByteArray> lines = lines_.feed(port_->readAll());
    // One read can bring several lines. Each is announced, and the last one remains as the latest
    // reading.
    for (const QByteArray& line : lines) {
        const ScaleReading reading = scale_reading::parse_line(line, settings_.protocol);
        latest_ = reading;
        latest_at_ = clock_();
        emit reading_received(reading);
    }
}

void ScalePort::lose(const QString& why) {
    if (suspended_ || !configured()) return;
    close_port();
    // A weight from a scale that is gone must not be taken for a sale.
    latest_.reset();
    problem_ = QStringLiteral("Tartıya ulaşılamıyor (%1): %2").arg(settings_.port, why);
    // During repeated attempts the timer is already running; it is left alone so that its rhythm
    // is kept.
    if (!retry_->isActive()) retry_->start();
    // Failed retries come through here again and again, but the loss is announced once until a
    // port opens or configure() is called.
    if (lost_reported_) return;
    lost_reported_ = true;
    console_print(problem_);
    emit port_lost(problem_);
}

// The member is cleared before the port is closed, so code run by closing sees no port.
// deleteLater() matters because a receiver of reading_received may call configure() while the
// port's signal is still being handled.
void ScalePort::close_port() {
    if (!port_) return;
    QSerialPort* port = port_;
    port_ = nullptr;
    port->disconnect(this);
    if (port->isOpen()) port->close();
    port->deleteLater();
}
