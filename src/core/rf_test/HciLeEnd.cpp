/*
 * Builds LE Test End with no parameters and a two-byte return template, and reads the received
 * packet count from a reply whose head matches.
 */
#include "rf_test/HciLeEnd.h"

namespace {
constexpr std::size_t COUNT_OFFSET = 7;
} // namespace

HciLeEnd::HciLeEnd() : HciCommand(BT_OGF_LE, HCI_LE_END, {}, {0x00, 0x00}) {}

std::pair<bool, int> HciLeEnd::checkCmdReport(const ByteList &report) const
{
    if (!checkReportHead(report, COUNT_OFFSET)) {
        return {false, 0};
    }
    // checkReportHead has confirmed the full 9-byte length; bytes 10 00 give a count of 16.
    return {true, report[COUNT_OFFSET] + 256 * report[COUNT_OFFSET + 1]};
}
