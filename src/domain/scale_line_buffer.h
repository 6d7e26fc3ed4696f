#pragma once

#include <QByteArray>
#include <QList>

// Cuts the scale's byte stream into lines. A line ends with CR, LF or CRLF; what arrives
// without an end waits for the rest. A line longer than MAX_LINE is no reading of ours (a
// wrong baud rate, a device that is no scale): it is dropped up to its end, and counted.
class ScaleLineBuffer {
public:
    static constexpr int MAX_LINE = 64;

    // The lines completed by `bytes`, without their ends; empty lines are left out.
    QList<QByteArray> feed(const QByteArray& bytes);
    void clear();

    int dropped() const { return dropped_; }
    const QByteArray& pending() const { return pending_; }

private:
    QByteArray pending_;
    bool discarding_ = false; // inside a line already too long
    int dropped_ = 0;
};
