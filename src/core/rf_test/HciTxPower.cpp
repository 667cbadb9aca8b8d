/*
 * Maps the vendor transmit-power byte to dBm and to a position in power_items; the command starts
 * at 7 dBm.
 */
#include "rf_test/HciTxPower.h"

namespace {
constexpr int OCF_TX_POWER = 0x3C3;
constexpr std::size_t POWER_BYTE = 0;

QStringList buildPowerItems()
{
    QStringList items;
    for (int dbm = HciTxPower::POWER_MIN; dbm <= HciTxPower::POWER_MAX; ++dbm) {
        items << QString::asprintf("%d dBm", dbm);
    }
    return items;
}
} // namespace

HciTxPower::HciTxPower()
    : HciCommand(BT_OGF_VS, OCF_TX_POWER, {POWER_MAX}), power_items(buildPowerItems())
{}

bool HciTxPower::setPower(int dbm)
{
    if (dbm < POWER_MIN || dbm > POWER_MAX) {
        return false;
    }
    // Masking keeps the two's-complement pattern: -1 becomes 0xFF and -45 becomes 0xD3.
    setParameterByte(POWER_BYTE, static_cast<std::uint8_t>(dbm & 0xFF));
    return true;
}

bool HciTxPower::setPowerIdx(int index)
{
    // Checked before the addition, which could overflow for an extreme index.
    return index >= 0 && index <= POWER_MAX - POWER_MIN && setPower(index + POWER_MIN);
}

int HciTxPower::getPower() const
{
    const int byte = getParameterByte(POWER_BYTE);
    // Bytes from 0x80 up are negative: 0xFF reads as 255 - 256 = -1.
    return byte >= 0x80 ? byte - 0x100 : byte;
}

QString HciTxPower::getPowerStr() const
{
    // Subtracting POWER_MIN gives the list position, so -1 dBm is item 44.
    return QStringLiteral("Power: ") + power_items.value(getPower() - POWER_MIN);
}
