/*
 * Turns the scale's settings section into a ScaleSettings and back. A load first settles the
 * protocol, starts from that protocol's defaults and replaces a field only with a stored value
 * that passes its check. PARITIES() and FLOWS() are the lists those checks use, while BAUDS()
 * takes no part in loading. The overloads without an argument run the same code on the
 * workstation's own store.
 */
#include "services/devices/scale_settings.h"

#include "services/devices/workstation_settings.h"

#include <QSettings>

const QStringList& ScaleSettings::PARITIES() {
    static const QStringList list = {QStringLiteral("none"), QStringLiteral("even"),
                                     QStringLiteral("odd"), QStringLiteral("mark"),
                                     QStringLiteral("space")};
    return list;
}

const QStringList& ScaleSettings::FLOWS() {
    static const QStringList list = {QStringLiteral("none"), QStringLiteral("hardware"),
                                     QStringLiteral("software")};
    return list;
}

const QList<int>& ScaleSettings::BAUDS() {
    static const QList<int> list = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return list;
}

ScaleSettings ScaleSettings::defaults_for(ScaleProtocol protocol) {
    ScaleSettings s;
    s.protocol = protocol;
    switch (protocol) {
    case ScaleProtocol::Sics:
        // Mettler-style balances: 9600 8N1 with XON/XOFF out of the box.
        s.flow = QStringLiteral("software");
        break;
    case ScaleProtocol::And:
        // A&D balances: 2400 baud, 7 data bits, even parity.
        s.baud = 2400;
        s.data_bits = 7;
        s.parity = QStringLiteral("even");
        break;
    // Plain keeps the member defaults: 9600 baud, 8 data bits, no parity, no flow control.
    case ScaleProtocol::Plain:
        break;
    }
    return s;
}

ScaleSettings ScaleSettings::load(QSettings& settings) {
    settings.beginGroup(QLatin1String(GROUP));
    const std::optional<ScaleProtocol> protocol =
        scale_reading::protocol_from_key(settings.value(QStringLiteral("protocol")).toString());
    // The protocol has to be known before the other keys are read, since its defaults stand in for
    // them: with And stored and no baud key, the baud stays 2400.
    ScaleSettings s = defaults_for(protocol.value_or(ScaleProtocol::Sics));
    s.port = settings.value(QStringLiteral("port")).toString().trimmed();
    bool ok = false;
    // A missing key gives an invalid QVariant, for which toInt clears ok. A positive rate is kept
    // even when BAUDS() does not list it.
    const int baud = settings.value(QStringLiteral("baud")).toInt(&ok);
    if (ok && baud > 0) s.baud = baud;
    const int bits = settings.value(QStringLiteral("data_bits")).toInt(&ok);
    if (ok && bits >= 5 && bits <= 8) s.data_bits = bits;
    const QString parity = settings.value(QStringLiteral("parity")).toString();
    // The match is exact, case included: "Even" is not in the list and leaves the protocol's
    // parity.
    if (PARITIES().contains(parity)) s.parity = parity;
    const QString flow = settings.value(QStringLiteral("flow")).toString();
    if (FLOWS().contains(flow)) s.flow = flow;
    settings.endGroup();
    return s;
}

void ScaleSettings::save(QSettings& settings) const {
    settings.beginGroup(QLatin1String(GROUP));
    settings.setValue(QStringLiteral("port"), port.trimmed());
    settings.setValue(QStringLiteral("protocol"), scale_reading::protocol_key(protocol));
    settings.setValue(QStringLiteral("baud"), baud);
    settings.setValue(QStringLiteral("data_bits"), data_bits);
    settings.setValue(QStringLiteral("parity"), parity);
    settings.setValue(QStringLiteral("flow"), flow);
    settings.endGroup();
    settings.sync();
}

ScaleSettings ScaleSettings::load() {
    // The temporary that owns the store lives until the end of the full expression, so it outlasts
    // the call.
    return load(*workstation_settings());
}

void ScaleSettings::save() const {
    save(*workstation_settings());
}
