#pragma once

#include "fun/ByteList.h"
#include "rf_test/HciTypes.h"

#include <cstddef>

// What HCI command and event packets share: the packet-indicator byte and a parameter
// list of at most 255 bytes whose length is always the parameter total length.
class HciPacket
{
public:
    // Commands are held and deleted through base pointers.
    virtual ~HciPacket() = default;
    HciPacket(const HciPacket &) = default;
    HciPacket &operator=(const HciPacket &) = default;
    HciPacket(HciPacket &&) = default;
    HciPacket &operator=(HciPacket &&) = default;

    int getCommand() const { return command; }
    int getParameterTotalLen() const { return static_cast<int>(parameter.size()); }
    const ByteList &getParameter() const { return parameter; }

protected:
    explicit HciPacket(HciPackType type) : command(type) {}

    // Stores a list of 0..255 bytes; a longer list is refused and the old one stays.
    bool storeParameter(const ByteList &list);
    // Changes one entry in place; an index past the end is ignored.
    void setParameterByte(std::size_t index, std::uint8_t value);
    // One entry, 0 for an index past the end.
    std::uint8_t getParameterByte(std::size_t index) const;

    int command;

private:
    ByteList parameter;
};
