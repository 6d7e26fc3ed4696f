/*
 * Lists the ports' system paths sorted as text, so "/dev/ttyUSB10" precedes "/dev/ttyUSB2".
 */
#include "services/devices/serial_ports.h"

#include <QSerialPortInfo>

QStringList available_serial_ports() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    ports.sort();
    return ports;
}
