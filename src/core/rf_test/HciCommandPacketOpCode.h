#pragma once

#include "fun/ByteList.h"
#include "rf_test/HciTypes.h"

// The opcode of one HCI command: OGF in the top 6 bits, OCF in the low 10 bits.
// Every setter refuses an out-of-range value with false and leaves the opcode unchanged.
class HciCommandPacketOpCode
{
public:
    bool setOgf(int value);
    bool setOcf(int value);
    // A whole 16-bit opcode 0..65535.
    bool setOpCode(int value);
    // Exactly two bytes, low byte first.
    bool setOpcodeList(const ByteList &list);

    int getOgf() const { return ogf; }
    int getOcf() const { return ocf; }
    int getOpCodeValue() const;
    // The opcode as it travels: low byte, then high byte.
    ByteList getOpCodeList() const;

private:
    int ogf = BT_OGF_BASEBAND;
    int ocf = HCI_Reset;
};
