/*
 * Holds one HCI event packet as type, event code and parameters, and rebuilds its bytes on demand.
 * checkAndSetToPacket takes a received packet, checks its type and length byte, and keeps only the
 * parameters.
 */
#include "rf_test/HciEventPacket.h"

namespace {
constexpr std::size_t HEAD_LEN = 3;
} // namespace

bool HciEventPacket::setEventCode(int code)
{
    // The event code is one byte on the wire.
    if (code < 0 || code > 0xFF) {
        return false;
    }
    event_code = code;
    return true;
}

bool HciEventPacket::setParameter(const ByteList &list)
{
    return storeParameter(list);
}

bool HciEventPacket::checkAndSetToPacket(const ByteList &data)
{
    // Testing the size first makes data[2] readable and bounds the parameter count.
    if (data.size() < HEAD_LEN || data.size() > HEAD_LEN + HCI_MAX_PARAMETER_LEN) {
        return false;
    }
    // data[2] must equal the bytes behind the head: 04 0E 02 xx yy passes, 04 0E 03 xx yy fails.
    if (data[0] != command || data[2] != data.size() - HEAD_LEN) {
        return false;
    }
    return setParameter(ByteList(data.begin() + HEAD_LEN, data.end()));
}

ByteList HciEventPacket::getCommandData() const
{
    ByteList data;
    data.reserve(static_cast<std::size_t>(getCommandDataLen()));
    data.push_back(static_cast<std::uint8_t>(command));
    data.push_back(static_cast<std::uint8_t>(event_code));
    data.push_back(static_cast<std::uint8_t>(getParameterTotalLen()));
    data.insert(data.end(), getParameter().begin(), getParameter().end());
    return data;
}
