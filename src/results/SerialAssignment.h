#pragma once

#include <QString>

// Which serial number a record of the window's tests carries. A scanned serial number belongs
// to the next board tested: the first record after the scan takes it and binds it to that
// record's MAC, so the further records of the same board (a sweep, a repeated test) carry it
// too, and a board that follows without a scan carries none rather than its predecessor's.
class SerialAssignment
{
public:
    // A serial number scanned or typed for the next board (empty: none).
    void scanned(const QString &serial);
    // Waiting for the next board; empty when none was scanned since the last board took one.
    QString pending() const { return next; }
    // The serial number of a record of the board with this MAC (empty: not read).
    QString forRecord(const QString &mac);

private:
    QString next;
    QString current;
    QString current_mac;
};
