/*
 * Builds, beside each command packet, the Command Complete event it expects back: type, event
 * code, length, then the command's opcode, a success status and a template of return values.
 * Checks compare a received reply with this stored packet; subclasses pass checkReportHead a
 * shorter head so their return values may differ.
 */
#include "rf_test/HciCommand.h"

#include <algorithm>

namespace {
constexpr std::uint8_t STATUS_SUCCESS = 0x00;
// Num_HCI_Command_Packets in a Command Complete event packet (after type, code and length):
// how many commands the controller takes now, any value.
constexpr std::size_t NUM_COMMAND_PACKETS_OFFSET = 3;
} // namespace

HciCommand::HciCommand()
{
    report_data.setEventCode(HCI_CMD_COMPLETE_EVT);
}

HciCommand::HciCommand(int ogf, int ocf, const ByteList &parameters, const ByteList &return_values)
    : HciCommand()
{
    op_code.setOgf(ogf);
    op_code.setOcf(ocf);
    setCmdParameter(parameters);
    // Parameter byte 0 sits in the Num_HCI_Command_Packets position, whose value is never compared
    // since checkReportHead skips that offset.
    ByteList report{HCI_Command_packet};
    const ByteList op = op_code.getOpCodeList();
    report.insert(report.end(), op.begin(), op.end());
    // For read RSSI this gives 1 + 2 + 1 + 7 = 11 parameter bytes, the 0B length byte of its
    // reply.
    report.push_back(STATUS_SUCCESS);
    report.insert(report.end(), return_values.begin(), return_values.end());
    report_data.setParameter(report);
}

bool HciCommand::checkCmdReport(const ByteList &report) const
{
    return checkReportHead(report, report.size());
}

bool HciCommand::checkReportHead(const ByteList &report, std::size_t head_len) const
{
    const ByteList expected = report_data.getCommandData();
    // The length must match exactly, so a reply with extra or missing return values is refused
    // even when head_len is short.
    if (report.size() != expected.size()) {
        return false;
    }
    // A head_len at or above the packet length compares every byte, which is how checkCmdReport
    // asks for a full match.
    for (std::size_t i = 0; i < std::min(head_len, expected.size()); ++i) {
        if (i != NUM_COMMAND_PACKETS_OFFSET && report[i] != expected[i]) {
            return false;
        }
    }
    return true;
}
