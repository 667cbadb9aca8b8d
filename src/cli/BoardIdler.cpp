/*
 * Builds the end command for the run's family and sends it once over the board's channel. The
 * exchange becomes log entries: the command, the bytes sent and received, and a result code.
 * needed() decides whether a run calls for this, and stateAfter() gives the board state to record
 * afterwards.
 */
#include "BoardIdler.h"

#include "CommandResult.h"
#include "fun/FunBase.h"
#include "rf_test/DeviceCommand.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/Rf24gCommand.h"
#include "usb_hid/HidDeviceControl.h"

#include <algorithm>

namespace {

// How long the exchange waits for the board's reply.
constexpr int REPLY_WAIT_MS = 100;

struct Command
{
    QString title;
    ByteList frame;
    ByteList shown;          // what the communication log shows of the command
    ByteList reply;          // the start of the matching reply
    // A half-open range of reply bytes; it is clipped to the report's length before it is used.
    std::size_t shown_begin; // the part of a reply the communication log shows
    std::size_t shown_end;
};

// For Bluetooth, the HCI packet goes out wrapped by buildPackData, while the log shows the bare
// packet and reply bytes 2 to 10.
Command endCommand(EngineSettings::Family family)
{
    if (family == EngineSettings::Family::Bluetooth) {
        const ByteList packet = HciLeEnd().getCommandData();
        // Command Complete of LE Test End, status 0, then the packet count.
        return {QStringLiteral("[LE Test End Command]"),
                DeviceCommand::buildPackData(packet),
                packet,
                ByteList{0x0A, 0x30, 0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00},
                2,
                11};
    }
    // For 2.4G, the frame is both sent and shown, and the reply must start with the same frame
    // ending in a zero byte; the whole reply is shown.
    const ByteList frame = Rf24gCommand::getTestEndCmd().second;
    ByteList reply = frame;
    reply.back() = 0x00;
    return {QStringLiteral("[End Command]"), frame, frame, reply, 0, reply.size()};
}

} // namespace

namespace BoardIdler {

bool needed(const RunResult &run)
{
    return run.board_state == RunResult::BoardState::Working;
}

RunResult::BoardState stateAfter(const Entries &entries)
{
    // comm is empty only when neither a sent nor a received entry was logged.
    return entries.comm.empty() ? RunResult::BoardState::Unreachable : RunResult::BoardState::Idle;
}

Entries idle(HidDeviceControl &channel, EngineSettings::Family family)
{
    const Command command = endCommand(family);
    Entries entries;
    entries.command.kind = TestLogEntry::Kind::Command;
    entries.command.time = FunBase::getNowTimeStr();
    entries.command.title = command.title;

    const HidExchangeResult exchange = channel.exchange(command.frame, REPLY_WAIT_MS);
    TestLogEntry &result = entries.result;
    result.kind = TestLogEntry::Kind::Result;
    // The code starts at send failure and is raised step by step: sent means timeout without a
    // report, and replied means OK or report failure.
    result.code = CMD_SEND_FAIL;
    if (exchange.sent) {
        CommLogEntry sent;
        sent.time = entries.command.time;
        sent.bytes = command.shown;
        entries.comm.push_back(sent);
        result.code = CMD_TIMEOUT_NO_RPT;
    }
    if (exchange.replied) {
        const ByteList &report = exchange.report;
        // With a 7-byte report, the Bluetooth log shows bytes 2 to 6; a report shorter than
        // shown_begin gives an empty range, because begin is clipped to end.
        const std::size_t end = std::min(report.size(), command.shown_end);
        CommLogEntry received;
        received.kind = CommLogEntry::Kind::Received;
        received.time = FunBase::getNowTimeStr();
        received.bytes.assign(report.begin() + std::min(command.shown_begin, end),
                              report.begin() + end);
        entries.comm.push_back(received);
        // Matching needs the report to be at least as long as the expected reply and to start with
        // it byte for byte.
        const bool matches = report.size() >= command.reply.size() &&
                             std::equal(command.reply.begin(), command.reply.end(), report.begin());
        result.code = matches ? CMD_OK : CMD_RPT_FAIL;
    }
    return entries;
}

} // namespace BoardIdler
