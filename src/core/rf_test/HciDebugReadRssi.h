#pragma once

#include "rf_test/HciCommand.h"

#include <QString>

// Vendor read RSSI (0xFFCA): no parameters; the 14-byte reply carries RSSI OUT, RSSI RAW,
// RSSI SEG (16 bits each, little-endian) and a gain byte. The values of the latest accepted
// reply stay in the expected reply until the next one.
class HciDebugReadRssi final : public HciCommand
{
public:
    HciDebugReadRssi();

    // True only for exactly 14 bytes starting 04 0E 0B nn CA FF 00 (nn: any number of
    // command packets); then keeps the values.
    bool checkCmdReport(const ByteList &report);

    int getReportRssiOut() const;
    int getReportRssiRaw() const;
    int getReportRssiSeg() const;
    // "RSSI OUT: -112.00 dBm", or "RSSI OUT: default value 0x0248".
    QString getReportRssiOutStr() const;
    QString getReportRssiRawStr() const; // "RSSI RAW: 0x00D9"
    QString getReportRssiSegStr() const; // "RSSI SEG: 0x3E40"
};
