/*
 * Builds and reads the parameter bytes of LE Transmitter Test version 2 and turns them into the
 * texts the panel and log show. Each setter checks its range against the matching item list before
 * writing one byte through HciChannelCommand. Each text getter looks the stored byte up in that
 * list, so list position and byte value stay in step. The air-time figure combines the PHY and
 * data-length bytes through LeTestTiming.
 */
#include "rf_test/HciLeTxV2.h"

#include "rf_test/LeTestTiming.h"

namespace {
constexpr std::size_t DATA_LEN_BYTE = 1;
constexpr std::size_t PAYLOAD_BYTE = 2;
constexpr std::size_t PHY_BYTE = 3;
constexpr int DATA_LEN_MAX = 255;
constexpr int PHY_1M = 1;

QStringList buildDataLenItems()
{
    QStringList items;
    for (int n = 0; n <= DATA_LEN_MAX; ++n) {
        items << QString::asprintf("%d Bytes", n);
    }
    return items;
}
} // namespace

// Starts at data length 0x10 (16 bytes), payload code 0 ("PRBS9") and the 1M PHY, with the first
// byte 0.
HciLeTxV2::HciLeTxV2()
    : HciChannelCommand(BT_OGF_LE, HCI_LE_TX_V2, {0x00, 0x10, 0x00, PHY_1M}),
      data_len_items(buildDataLenItems()), payload_items{"PRBS9",    "11110000", "10101010",
                                                         "PRBS15",   "11111111", "00000000",
                                                         "00001111", "01010101"},
      phy_items{"1M PHY", "2M PHY", "Coded PHY(S=8)", "Coded PHY(S=2)"}
{}

bool HciLeTxV2::setDataLen(int len)
{
    if (len < 0 || len > DATA_LEN_MAX) {
        return false;
    }
    setParameterByte(DATA_LEN_BYTE, static_cast<std::uint8_t>(len));
    return true;
}

int HciLeTxV2::getDataLen() const
{
    return getParameterByte(DATA_LEN_BYTE);
}

QString HciLeTxV2::getDataLenStr() const
{
    return QStringLiteral("Payload Length: ") + data_len_items.value(getDataLen());
}

bool HciLeTxV2::setPacketPaload(int code)
{
    if (code < 0 || code >= payload_items.size()) {
        return false;
    }
    setParameterByte(PAYLOAD_BYTE, static_cast<std::uint8_t>(code));
    return true;
}

int HciLeTxV2::getPacketPaload() const
{
    return getParameterByte(PAYLOAD_BYTE);
}

QString HciLeTxV2::getPacketPaloadStr() const
{
    return QStringLiteral("Payload Pattern: ") + payload_items.value(getPacketPaload());
}

bool HciLeTxV2::setPhyIdx(int index)
{
    // Checked before the addition, which could overflow for an extreme index.
    return index >= 0 && index < phy_items.size() && setPhyVal(index + 1);
}

bool HciLeTxV2::setPhyVal(int value)
{
    if (value < 1 || value > phy_items.size()) {
        return false;
    }
    setParameterByte(PHY_BYTE, static_cast<std::uint8_t>(value));
    return true;
}

int HciLeTxV2::getPhyVal() const
{
    return getParameterByte(PHY_BYTE);
}

QString HciLeTxV2::getPhyStr() const
{
    // A stored 0 looks up position -1, for which QStringList::value gives an empty string.
    return QStringLiteral("PHY: ") + phy_items.value(getPhyVal() - 1);
}

double HciLeTxV2::getSendUsedTimes() const
{
    // Example: 1M PHY with 37 bytes gives 8 × 47 = 376 µs, returned as 0.000376 s.
    return LeTestTiming::airTimeMicros(getPhyVal(), getDataLen()) / 1000000.0;
}
