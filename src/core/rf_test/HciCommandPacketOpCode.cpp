/*
 * Holds an HCI opcode as separate OGF and OCF values and converts between them, the 16-bit value
 * and its two transmitted bytes. Each setter checks the range before writing, so a refused value
 * leaves both parts as they were.
 */
#include "rf_test/HciCommandPacketOpCode.h"

namespace {
constexpr int OGF_MAX = 0x3F;
constexpr int OCF_MAX = 0x3FF;
constexpr int OCF_BITS = 10;
constexpr int OPCODE_MAX = 0xFFFF;
} // namespace

bool HciCommandPacketOpCode::setOgf(int value)
{
    if (value < 0 || value > OGF_MAX) {
        return false;
    }
    ogf = value;
    return true;
}

bool HciCommandPacketOpCode::setOcf(int value)
{
    if (value < 0 || value > OCF_MAX) {
        return false;
    }
    ocf = value;
    return true;
}

bool HciCommandPacketOpCode::setOpCode(int value)
{
    if (value < 0 || value > OPCODE_MAX) {
        return false;
    }
    // The low 10 bits are OCF, the rest OGF: 0xFFCB gives OCF 0x3CB and OGF 0x3F.
    ocf = value & OCF_MAX;
    ogf = value >> OCF_BITS;
    return true;
}

bool HciCommandPacketOpCode::setOpcodeList(const ByteList &list)
{
    if (list.size() != 2) {
        return false;
    }
    // Low byte first: CB FF gives 0xCB + 256 x 0xFF = 0xFFCB.
    return setOpCode(list[0] + 256 * list[1]);
}

int HciCommandPacketOpCode::getOpCodeValue() const
{
    // Adding equals OR here because OCF never reaches bit 10.
    return (ogf << OCF_BITS) + ocf;
}

ByteList HciCommandPacketOpCode::getOpCodeList() const
{
    const int value = getOpCodeValue();
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}
