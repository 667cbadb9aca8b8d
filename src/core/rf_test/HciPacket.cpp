/*
 * Keeps the parameter list within the one-byte length limit, and lets subclasses edit or read
 * single bytes without ever growing the list.
 */
#include "rf_test/HciPacket.h"

bool HciPacket::storeParameter(const ByteList &list)
{
    if (list.size() > static_cast<std::size_t>(HCI_MAX_PARAMETER_LEN)) {
        return false;
    }
    parameter = list;
    return true;
}

void HciPacket::setParameterByte(std::size_t index, std::uint8_t value)
{
    if (index < parameter.size()) {
        parameter[index] = value;
    }
}

std::uint8_t HciPacket::getParameterByte(std::size_t index) const
{
    return index < parameter.size() ? parameter[index] : 0;
}
