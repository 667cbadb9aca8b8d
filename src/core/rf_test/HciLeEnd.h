#pragma once

#include "rf_test/HciCommand.h"

#include <utility>

// LE Test End (0x201F): no parameters; its reply carries the number of packets received.
class HciLeEnd final : public HciCommand
{
public:
    HciLeEnd();

    // (accepted, packet count): accepted only for exactly 9 bytes starting
    // 04 0E 06 nn 1F 20 00, nn any; the count is then bytes 7 and 8, little-endian. Else
    // (false, 0).
    std::pair<bool, int> checkCmdReport(const ByteList &report) const;
};
