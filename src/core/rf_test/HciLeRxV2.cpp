/*
 * LE receiver test command with three parameter bytes: channel (through HciChannelCommand), PHY
 * and modulation index. PHY is stored as list position plus one, the modulation index as the
 * position itself; each setter checks against its item list and the Str getters turn the stored
 * byte back into display text.
 */
#include "rf_test/HciLeRxV2.h"

namespace {
constexpr std::size_t PHY_BYTE = 1;
constexpr std::size_t MODU_BYTE = 2;
} // namespace

// All three bytes start at 0, so the PHY byte holds no listed PHY until setPhyIdx or setPhyVal is
// called.
HciLeRxV2::HciLeRxV2()
    : HciChannelCommand(BT_OGF_LE, HCI_LE_RX_V2, {0x00, 0x00, 0x00}), phy_items{"1M PHY", "2M PHY",
                                                                                "Coded PHY"},
      modu_items{"Standard Modulation Index", "Stable Modulation Index"}
{}

bool HciLeRxV2::setPhyIdx(int index)
{
    // Checked before the addition, which could overflow for an extreme index.
    return index >= 0 && index < phy_items.size() && setPhyVal(index + 1);
}

bool HciLeRxV2::setPhyVal(int value)
{
    // Values count from 1: 1M PHY is 1, Coded PHY is 3.
    if (value < 1 || value > phy_items.size()) {
        return false;
    }
    setParameterByte(PHY_BYTE, static_cast<std::uint8_t>(value));
    return true;
}

int HciLeRxV2::getPhyVal() const
{
    return getParameterByte(PHY_BYTE);
}

QString HciLeRxV2::getPhyStr() const
{
    const int value = getPhyVal();
    // The initial byte 0 is no PHY of the list: show the raw value rather than nothing.
    const QString name =
        value >= 1 && value <= phy_items.size() ? phy_items.at(value - 1) : QString::number(value);
    return QStringLiteral("PHY: ") + name;
}

bool HciLeRxV2::setModulationIndex(int index)
{
    if (index < 0 || index >= modu_items.size()) {
        return false;
    }
    setParameterByte(MODU_BYTE, static_cast<std::uint8_t>(index));
    return true;
}

int HciLeRxV2::getModulationIndex() const
{
    return getParameterByte(MODU_BYTE);
}

QString HciLeRxV2::getModulationIndexStr() const
{
    // value gives empty text for a stored byte past the two listed indices.
    return QStringLiteral("Modulation Index: ") + modu_items.value(getModulationIndex());
}
