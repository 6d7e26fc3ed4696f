#pragma once

#include "domain/scale_reading.h"

#include <QString>
#include <QStringList>

class QSettings;

// How this workstation reaches its scale, kept in QSettings under "devices/scale". An empty
// port means no scale: no button, no key, nothing opened.
struct ScaleSettings {
    static constexpr const char* GROUP = "devices/scale";

    QString port; // a device name ("ttyUSB0", "/dev/ttyS0") or any path ("/dev/pts/7")
    ScaleProtocol protocol = ScaleProtocol::Sics;
    int baud = 9600;
    int data_bits = 8;
    QString parity = QStringLiteral("none"); // one of PARITIES()
    QString flow = QStringLiteral("none");   // one of FLOWS()

    static const QStringList& PARITIES();
    static const QStringList& FLOWS();
    static const QList<int>& BAUDS();

    // The serial settings a balance of that protocol ships with.
    static ScaleSettings defaults_for(ScaleProtocol protocol);

    bool configured() const { return !port.trimmed().isEmpty(); }

    // A missing key takes the protocol's default; an unknown value too.
    static ScaleSettings load(QSettings& settings);
    void save(QSettings& settings) const;
    // The program's own settings of this workstation.
    static ScaleSettings load();
    void save() const;

    bool operator==(const ScaleSettings&) const = default;
};
