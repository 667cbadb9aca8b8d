#include "rf_test/HciCommand.h"

#include <algorithm>

namespace {
constexpr std::uint8_t STATUS_SUCCESS = 0x00;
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
    ByteList report{HCI_Command_packet};
    const ByteList op = op_code.getOpCodeList();
    report.insert(report.end(), op.begin(), op.end());
    report.push_back(STATUS_SUCCESS);
    report.insert(report.end(), return_values.begin(), return_values.end());
    report_data.setParameter(report);
}

bool HciCommand::checkCmdReport(const ByteList &report) const
{
    return report == report_data.getCommandData();
}

bool HciCommand::checkReportHead(const ByteList &report, std::size_t head_len) const
{
    const ByteList expected = report_data.getCommandData();
    const auto head_end = expected.begin() + std::min(head_len, expected.size());
    return report.size() == expected.size() &&
           std::equal(expected.begin(), head_end, report.begin());
}
