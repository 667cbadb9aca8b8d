/*
 * Assembles one HCI command packet from the stored type, the opcode and the stored parameters, in
 * the order they go on the wire. setCommand takes only the four packet types named in its switch.
 */
#include "rf_test/HciCommandPacket.h"

bool HciCommandPacket::setCommand(int type)
{
    switch (type) {
    case HCI_Command_packet:
    case HCI_ACL_Data_packet:
    case HCI_Event_packet:
    case HCI_ISO_Data_Packet:
        command = type;
        return true;
    default:
        return false;
    }
}

bool HciCommandPacket::setCmdParameter(const ByteList &list)
{
    return storeParameter(list);
}

ByteList HciCommandPacket::getCommandData() const
{
    ByteList data;
    // Reserving the exact length lets the appends below run without reallocating.
    data.reserve(static_cast<std::size_t>(getCommandDataLen()));
    data.push_back(static_cast<std::uint8_t>(command));
    const ByteList op = op_code.getOpCodeList();
    data.insert(data.end(), op.begin(), op.end());
    // The length byte counts only the parameter bytes, not the type, opcode or length itself.
    data.push_back(static_cast<std::uint8_t>(getParameterTotalLen()));
    data.insert(data.end(), getParameter().begin(), getParameter().end());
    return data;
}
