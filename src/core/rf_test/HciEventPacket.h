#pragma once

#include "rf_test/HciPacket.h"

// One HCI event packet: type 0x04, event code, parameter length, parameters.
class HciEventPacket : public HciPacket
{
public:
    HciEventPacket() : HciPacket(HCI_Event_packet) {}

    bool setEventCode(int code);
    // Accepts 0..255 bytes.
    bool setParameter(const ByteList &list);
    // Takes the parameters of a received event packet of 3..257 bytes whose first byte is
    // this packet's type and whose length byte matches the bytes behind it. The event code
    // is neither compared nor stored.
    bool checkAndSetToPacket(const ByteList &data);

    int getEventCode() const { return event_code; }
    // Type, event code, length, parameters.
    ByteList getCommandData() const;
    int getCommandDataLen() const { return 3 + getParameterTotalLen(); }

private:
    int event_code = 0;
};
