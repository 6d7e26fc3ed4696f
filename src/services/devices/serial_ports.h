#pragma once

#include <QStringList>

// The serial devices this machine offers now, as paths ("/dev/ttyUSB0"), for the settings'
// list; a pseudo-terminal or any other path may still be typed in.
QStringList available_serial_ports();
