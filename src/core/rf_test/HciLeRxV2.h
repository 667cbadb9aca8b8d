#pragma once

#include "rf_test/HciChannelCommand.h"

// LE Receiver Test version 2 (0x2033): channel, PHY, modulation index.
class HciLeRxV2 final : public HciChannelCommand
{
public:
    HciLeRxV2();

    // "1M PHY", "2M PHY", "Coded PHY"; the position is PHY value - 1.
    const QStringList phy_items;
    // "Standard Modulation Index", "Stable Modulation Index"; the position is the index.
    const QStringList modu_items;

    bool setPhyIdx(int index); // 0..2, stored as index + 1
    bool setPhyVal(int value); // 1..3
    int getPhyVal() const;
    // "PHY: 2M PHY"; while the PHY byte still holds the initial 0 it reads "PHY: 0".
    QString getPhyStr() const;

    bool setModulationIndex(int index); // 0..1
    int getModulationIndex() const;
    QString getModulationIndexStr() const; // "Modulation Index: Standard Modulation Index"
};
