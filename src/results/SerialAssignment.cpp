#include "SerialAssignment.h"

void SerialAssignment::scanned(const QString &serial)
{
    next = serial;
}

QString SerialAssignment::forRecord(const QString &mac)
{
    if (!next.isEmpty()) {
        current = next;
        current_mac = mac;
        next.clear();
    } else if (current_mac.isEmpty() || mac != current_mac) {
        // Another board, or one that cannot be told from the next: no serial number.
        current.clear();
        current_mac.clear();
    }
    return current;
}
