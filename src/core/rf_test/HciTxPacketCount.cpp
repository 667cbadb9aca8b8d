/*
 * Holds the vendor packet-count command's four parameter bytes, and writes and reads the count in
 * the last two.
 */
#include "rf_test/HciTxPacketCount.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"

namespace {
constexpr int OCF_TX_PACKET_COUNT = 0x3D1;
constexpr std::size_t COUNT_LOW_BYTE = 2;
constexpr std::size_t COUNT_HIGH_BYTE = 3;
constexpr int COUNT_MAX = 0xFFFF;
} // namespace

HciTxPacketCount::HciTxPacketCount()
    : HciCommand(BT_OGF_VS, OCF_TX_PACKET_COUNT, {0x00, 0x00, 0x00, 0x00})
{}

bool HciTxPacketCount::setPacketCount(int count)
{
    if (count < 0 || count > COUNT_MAX) {
        return false;
    }
    // Example: 1000 is 0x03E8, so byte 2 gets 0xE8 and byte 3 gets 0x03; getPacketCount adds them
    // back as 232 + 256 × 3.
    setParameterByte(COUNT_LOW_BYTE, static_cast<std::uint8_t>(count & 0xFF));
    setParameterByte(COUNT_HIGH_BYTE, static_cast<std::uint8_t>(count >> 8));
    return true;
}

int HciTxPacketCount::getPacketCount() const
{
    return getParameterByte(COUNT_LOW_BYTE) + 256 * getParameterByte(COUNT_HIGH_BYTE);
}

QString HciTxPacketCount::getPacketCountStr() const
{
    const int count = getPacketCount();
    if (count > 0) {
        return QString::asprintf("Packet Count: %d", count);
    }
    // Without a loaded language, the key itself is shown as the text.
    return gol::language != nullptr ? gol::language->getStr(view_str::KEEP_SEND_STR)
                                    : QString(view_str::KEEP_SEND_STR);
}
