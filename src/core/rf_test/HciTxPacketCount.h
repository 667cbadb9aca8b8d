#pragma once

#include "rf_test/HciCommand.h"

#include <QString>

// Vendor transmit packet count (0xFFD1): two zero bytes, then the count (little-endian).
// A count of 0 makes the board transmit until LE Test End.
class HciTxPacketCount final : public HciCommand
{
public:
    HciTxPacketCount();

    bool setPacketCount(int count); // 0..65535
    int getPacketCount() const;
    // "Packet Count: 1000", or the current language's keep-sending text for 0.
    QString getPacketCountStr() const;
};
