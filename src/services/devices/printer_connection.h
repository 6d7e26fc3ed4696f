#pragma once

#include <QString>
#include <optional>

// Where a printer's raw bytes go, as the device settings write it:
//   "tcp://HOST:PORT"   a printer's raw port (PORT defaults to 9100)
//   "file:/dev/usb/lp0" a device file
//   "cups:QUEUE"        a CUPS queue, given the bytes untouched (lp -o raw)
// An empty text means that the workstation has no such printer.
struct PrinterConnection {
    enum class Kind { Tcp, File, Cups };
    static constexpr quint16 DEFAULT_PORT = 9100;

    Kind kind = Kind::Tcp;
    QString host;
    quint16 port = DEFAULT_PORT;
    QString path;  // File
    QString queue; // Cups

    // Nothing with *error set (Turkish, for the settings panel) when the text is not one of
    // the three forms.
    static std::optional<PrinterConnection> parse(const QString& text, QString* error = nullptr);
    QString text() const;
};
