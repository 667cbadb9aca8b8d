#pragma once

#include <QMetaType>

#include <cstdint>
#include <vector>

// A frame or report as it travels to and from the board: byte values in wire order.
using ByteList = std::vector<std::uint8_t>;

Q_DECLARE_METATYPE(ByteList)
