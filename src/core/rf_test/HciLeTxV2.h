#pragma once

#include "rf_test/HciChannelCommand.h"

// LE Transmitter Test version 2 (0x2034): channel, data length, payload pattern, PHY.
class HciLeTxV2 final : public HciChannelCommand
{
public:
    HciLeTxV2();

    // "0 Bytes" ... "255 Bytes"; the position is the data length.
    const QStringList data_len_items;
    // The eight payload patterns; the position is the pattern code.
    const QStringList payload_items;
    // "1M PHY", "2M PHY", "Coded PHY(S=8)", "Coded PHY(S=2)"; the position is PHY value - 1.
    const QStringList phy_items;

    bool setDataLen(int len); // 0..255
    int getDataLen() const;
    QString getDataLenStr() const; // "Payload Length: 37 Bytes"

    bool setPacketPaload(int code); // 0..7
    int getPacketPaload() const;
    QString getPacketPaloadStr() const; // "Payload Pattern: PRBS9"

    bool setPhyIdx(int index); // 0..3, stored as index + 1
    bool setPhyVal(int value); // 1..4
    int getPhyVal() const;
    QString getPhyStr() const; // "PHY: 1M PHY"

    // Air time of one test packet in seconds for the current PHY and data length.
    double getSendUsedTimes() const;
};
