#pragma once

#include "rf_test/HciCommand.h"

#include <QString>
#include <QStringList>

// Vendor transmit power (0xFFC3): one signed byte, the power in dBm (-45..7).
class HciTxPower final : public HciCommand
{
public:
    static constexpr int POWER_MIN = -45;
    static constexpr int POWER_MAX = 7;

    HciTxPower();

    // "-45 dBm" ... "7 dBm"; the position is the power index (dBm + 45).
    const QStringList power_items;

    bool setPower(int dbm);      // -45..7, stored in two's complement
    bool setPowerIdx(int index); // 0..52
    int getPower() const;
    QString getPowerStr() const; // "Power: -1 dBm"
};
