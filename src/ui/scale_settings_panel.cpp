/*
 * Edits the scale's connection settings and tries them out. load() and settings() convert between
 * ScaleSettings and the combo boxes, and save() stores what the form holds. A test suspends the
 * shared scale and opens a temporary ScalePort, the probe, with the unsaved form values. A
 * reading, a lost port or the timeout, whichever comes first, leads to finish_test(), which
 * removes the probe and lets the shared scale resume.
 */
#include "ui/scale_settings_panel.h"

#include "services/devices/scale_port.h"
#include "services/devices/serial_ports.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Matches on the item's data, not its visible text. With five entries and an unlisted value,
// findData() gives -1, the value is appended as a sixth entry and index 5 is selected, so
// settings() can read it back.
void select_data(QComboBox* combo, const QVariant& value) {
    int i = combo->findData(value);
    if (i < 0) {
        // A value the list does not offer (typed into the settings by hand) stays visible.
        combo->addItem(value.toString(), value);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

} // namespace

ScaleSettingsPanel::ScaleSettingsPanel(ScalePort* shared, QWidget* parent)
    : QWidget(parent), shared_(shared), test_timer_(new QTimer(this)) {
    test_timer_->setSingleShot(true);
    connect(test_timer_, &QTimer::timeout, this,
            [this] { finish_test(scale_reading::NO_READING, false); });

    auto* form = new QFormLayout(this);
    port_ = new QComboBox(this);
    port_->setEditable(true);
    // A typed path remains in the edit field without being added to the list.
    port_->setInsertPolicy(QComboBox::NoInsert);
    // The blank first entry lets the user choose to have no scale.
    port_->addItem(QString());
    port_->addItems(available_serial_ports());
    port_->lineEdit()->setPlaceholderText(QStringLiteral("Terazi yok (boş)  —  örn. /dev/ttyUSB0"));
    port_->setToolTip(QStringLiteral("Listeden seçin ya da yolu yazın (/dev/pts/7 gibi). "
                                     "Boş: terazi kullanılmaz."));
    form->addRow(QStringLiteral("Port:"), port_);

    protocol_ = new QComboBox(this);
    for (const ScaleProtocol p : scale_reading::all_protocols())
        protocol_->addItem(scale_reading::protocol_title(p), scale_reading::protocol_key(p));
    form->addRow(QStringLiteral("Protokol:"), protocol_);

    baud_ = new QComboBox(this);
    for (const int b : ScaleSettings::BAUDS())
        baud_->addItem(QString::number(b), b);
    form->addRow(QStringLiteral("Hız (baud):"), baud_);

    data_bits_ = new QComboBox(this);
    for (const int bits : {7, 8})
        data_bits_->addItem(QString::number(bits), bits);
    form->addRow(QStringLiteral("Veri biti:"), data_bits_);

    parity_ = new QComboBox(this);
    // Titles are paired with ScaleSettings::PARITIES() by position, so both must keep the same
    // order. An entry beyond the titles would appear with blank text but still carry its data.
    const QStringList parity_titles = {QStringLiteral("Yok"), QStringLiteral("Çift (even)"),
                                       QStringLiteral("Tek (odd)"), QStringLiteral("İşaret (mark)"),
                                       QStringLiteral("Boşluk (space)")};
    for (int i = 0; i < ScaleSettings::PARITIES().size(); ++i)
        parity_->addItem(parity_titles.value(i), ScaleSettings::PARITIES().at(i));
    form->addRow(QStringLiteral("Eşlik:"), parity_);

    flow_ = new QComboBox(this);
    // Paired by position with ScaleSettings::FLOWS(), under the same rule as the parity titles.
    const QStringList flow_titles = {QStringLiteral("Yok"), QStringLiteral("Donanım (RTS/CTS)"),
                                     QStringLiteral("Yazılım (XON/XOFF)")};
    for (int i = 0; i < ScaleSettings::FLOWS().size(); ++i)
        flow_->addItem(flow_titles.value(i), ScaleSettings::FLOWS().at(i));
    form->addRow(QStringLiteral("Akış denetimi:"), flow_);

    auto* test_row = new QHBoxLayout;
    btn_test_ = new QPushButton(QStringLiteral("Test"), this);
    lbl_test_ = new QLabel(this);
    lbl_test_->setWordWrap(true);
    test_row->addWidget(btn_test_);
    test_row->addWidget(lbl_test_, 1);
    form->addRow(test_row);
    connect(btn_test_, &QPushButton::clicked, this, &ScaleSettingsPanel::run_test);

    load(ScaleSettings::load());
    // Chosen by hand only: loading keeps what was saved.
    connect(protocol_, &QComboBox::activated, this, [this] {
        const std::optional<ScaleProtocol> p =
            scale_reading::protocol_from_key(protocol_->currentData().toString());
        // Replaces only the four serial values; the port stays as entered. activated is also sent
        // when the current protocol is picked again, which brings its defaults back.
        if (p) apply_serial(ScaleSettings::defaults_for(*p));
    });
}

ScaleSettingsPanel::~ScaleSettingsPanel() {
    // Closed in the middle of a test: the probe lets go of the port first, then the
    // program's scale takes it back.
    if (!probe_) return;
    // Deleted at once rather than with deleteLater(), because resume() below needs the port to be
    // free already.
    delete probe_;
    probe_ = nullptr;
    if (shared_) shared_->resume();
}

void ScaleSettingsPanel::load(const ScaleSettings& s) {
    port_->setCurrentText(s.port);
    select_data(protocol_, scale_reading::protocol_key(s.protocol));
    apply_serial(s);
}

void ScaleSettingsPanel::apply_serial(const ScaleSettings& s) {
    select_data(baud_, s.baud);
    select_data(data_bits_, s.data_bits);
    select_data(parity_, s.parity);
    select_data(flow_, s.flow);
}

ScaleSettings ScaleSettingsPanel::settings() const {
    ScaleSettings s;
    // Read from the text, as the path may be typed and have no list entry. Trimming turns a port
    // of blanks only into an empty one.
    s.port = port_->currentText().trimmed();
    s.protocol = scale_reading::protocol_from_key(protocol_->currentData().toString())
                     .value_or(ScaleProtocol::Sics);
    s.baud = baud_->currentData().toInt();
    s.data_bits = data_bits_->currentData().toInt();
    s.parity = parity_->currentData().toString();
    s.flow = flow_->currentData().toString();
    return s;
}

void ScaleSettingsPanel::save() {
    settings().save();
}

void ScaleSettingsPanel::run_test() {
    if (probe_) return;
    const ScaleSettings s = settings();
    if (!s.configured()) {
        // No probe exists yet and the shared scale was not suspended, so finish_test() only shows
        // the message and resumes nothing.
        finish_test(QStringLiteral("Port boş: terazi kullanılmıyor."), false);
        return;
    }
    lbl_test_->setStyleSheet(QStringLiteral("color: #555;"));
    lbl_test_->setText(QStringLiteral("Okunuyor..."));
    btn_test_->setEnabled(false);
    // The port admits one reader: the program's scale lets go of it meanwhile.
    if (shared_) shared_->suspend();
    probe_ = new ScalePort(this);
    // The first reading ends the test even when the weight is not stable; stability only decides
    // between the green and the red result.
    connect(probe_, &ScalePort::reading_received, this,
            [this](const ScaleReading& r) { finish_test(scale_reading::describe(r), r.stable()); });
    connect(probe_, &ScalePort::port_lost, this,
            [this](const QString& message) { finish_test(message, false); });
    // The handlers and the timer are in place before configure(). Should it report a lost port
    // within the call, finish_test() still gets the message and stops the timer; a timer started
    // afterwards would end a test that was already over.
    test_timer_->start(test_timeout_ms_);
    probe_->configure(s);
}

void ScaleSettingsPanel::finish_test(const QString& result, bool good) {
    test_timer_->stop();
    if (probe_) {
        // Disconnected first, so that nothing the probe emits while closing can enter
        // finish_test() again.
        probe_->disconnect(this);
        // Gives up the port now, since deleteLater() destroys the probe only once control is back
        // in the event loop and the shared scale resumes before that. Immediate deletion is ruled
        // out because this may be running inside one of the probe's own signals.
        probe_->suspend();
        probe_->deleteLater();
        probe_ = nullptr;
        if (shared_) shared_->resume();
    }
    btn_test_->setEnabled(true);
    lbl_test_->setStyleSheet(good ? QStringLiteral("color: #2e7d32; font-weight: bold;")
                                  : QStringLiteral("color: #c62828; font-weight: bold;"));
    lbl_test_->setText(result);
    // Sent last, when probe_ is null and the button enabled, so a listener may start another test
    // from its slot.
    emit test_finished(result);
}
