#pragma once

#include "rf_test/HciCommandPacketOpCode.h"
#include "rf_test/HciPacket.h"

// One HCI command packet: type 0x01, opcode, parameter length, parameters.
class HciCommandPacket : public HciPacket
{
public:
    HciCommandPacket() : HciPacket(HCI_Command_packet) {}

    // Accepts only a member of HciPackType.
    bool setCommand(int type);
    // Accepts 0..255 bytes.
    bool setCmdParameter(const ByteList &list);

    const HciCommandPacketOpCode &getOpCode() const { return op_code; }
    // Type, opcode low, opcode high, length, parameters.
    ByteList getCommandData() const;
    int getCommandDataLen() const { return 4 + getParameterTotalLen(); }

protected:
    HciCommandPacketOpCode op_code;
};
