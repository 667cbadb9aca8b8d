/*
 * Drives the board's Bluetooth RF tests. runTest first checks the settings on scratch command
 * objects, then runs the command chain for the chosen mode. Each step is one exchange through
 * TestExchange, which logs the command, records whether the frame reached the board and the board
 * state it leaves, checks the reply, and marks the run failed on a bad one. Steps are chained with
 * &&, so the first failed step ends the sequence. The command members keep the values set by a
 * step until its reply is checked against them.
 */
#include "BluetoothRun.h"

#include "CommandResult.h"
#include "EngineLogger.h"
#include "RunRecord.h"
#include "language/view_str.h"
#include "rf_test/DeviceCommand.h"
#include "rf_test/LeTestTiming.h"

#include <algorithm>
#include <cmath>

namespace {

// The RSSI OUT value of a board that measured nothing.
constexpr int RSSI_OUT_DEFAULT = 0x0248;

LogLine colored(const QString &text, int r, int g, int b)
{
    // Only forwards to EngineLogger::line; kept short for the many colored lines below.
    return EngineLogger::line(text, r, g, b);
}

// "Packet Count: n", or the keep-sending text of the current language for 0.
LogLine packetCountLine(const HciTxPacketCount &command)
{
    // A count of 0 means keep sending: the line's text is left empty and given a text key, so it
    // is shown in the current language.
    if (command.getPacketCount() > 0) {
        return colored(command.getPacketCountStr(), 0, 154, 205);
    }
    LogLine line = colored(QString(), 0, 154, 205);
    line[0].text_key = view_str::KEEP_SEND_STR;
    return line;
}

} // namespace

BluetoothRun::BluetoothRun(TestExchange &exchanger, EngineLogger &log)
    : exchanger(exchanger), log(log)
{}

bool BluetoothRun::showCommandLines(const BluetoothSettings &s)
{
    // Command lines are hidden only in receive mode with the read-only view; every other mode
    // shows them.
    return !(s.rf_mode == BluetoothSettings::RX_MODE && s.rx_only_view_read);
}

// ---------------------------------------------------------------- sequences

bool BluetoothRun::runTest(const RunContext &ctx, const BluetoothSettings &s)
{
    // The check runs before any exchange, so a refused value leaves the board untouched and the
    // run is failed with the refused reason.
    if (const auto refused = refusedCommand(s)) {
        // A value the board's command cannot carry: nothing is sent at all.
        exchanger.underLockUnlessStopped(ctx.run, [&] {
            log.refused(refused->first, refused->second);
            ctx.fail(refused->first, QString::fromLatin1(RunRecord::REFUSED_REASON));
        });
        return true;
    }
    // Returns false only when a keep-send, receive or carrier chain completed every step and the
    // board was left running. True covers a refused setting, any failed step, a counted repetition
    // and an unknown mode.
    switch (s.rf_mode) {
    case BluetoothSettings::TX_MODE:
        // A positive packet count makes the board stop by itself, and the repetition waits for its
        // end report; 0 keeps it sending.
        return s.tx_pk_num > 0 ? txRepetition(ctx, s) : txKeepSendTest(ctx, s);
    case BluetoothSettings::RX_MODE:
        // rxTest is true on success, so it is inverted to match the return rule of runTest.
        return !rxTest(ctx, s);
    case BluetoothSettings::CARRIER_MODE:
        return carrierTest(ctx, s);
    default:
        return true;
    }
}

std::optional<std::pair<QString, bool>>
BluetoothRun::refusedCommand(const BluetoothSettings &s) const
{
    // Checked on commands of their own, so the board's commands are not touched here.
    switch (s.rf_mode) {
    case BluetoothSettings::TX_MODE: {
        // Scratch objects: the same setters are called again in the steps' set_parameters, so a
        // value refused here would be refused there too.
        if (!HciTxPower().setPowerIdx(s.tx_pow)) {
            return std::make_pair(QStringLiteral("Tx Power Command"), true);
        }
        if (!HciTxPacketCount().setPacketCount(s.tx_pk_num)) {
            return std::make_pair(QStringLiteral("Tx Packet Count Command"), true);
        }
        HciLeTxV2 tx;
        if (!tx.setChannelValue(s.tx_channel) || !tx.setDataLen(s.tx_data_len) ||
            !tx.setPacketPaload(s.tx_payload) || !tx.setPhyIdx(s.tx_phy)) {
            return std::make_pair(QStringLiteral("LE Transmitter Test Command"), true);
        }
        return std::nullopt;
    }
    case BluetoothSettings::RX_MODE: {
        HciLeRxV2 rx;
        if (!rx.setChannelValue(s.rx_channel) || !rx.setPhyIdx(s.rx_phy) ||
            !rx.setModulationIndex(s.rx_modu)) {
            // The flag that goes with the name is the log view the step would use, so in receive
            // mode it follows rx_only_view_read as setLeRx does.
            return std::make_pair(QStringLiteral("LE Receiver Command"), !s.rx_only_view_read);
        }
        return std::nullopt;
    }
    case BluetoothSettings::CARRIER_MODE:
        if (!HciTxPower().setPowerIdx(s.carrier_pow)) {
            return std::make_pair(QStringLiteral("Tx Power Command"), true);
        }
        if (!HciDebugConstantToneV1().setChannelValue(s.carrier_channel)) {
            return std::make_pair(QStringLiteral("Carrier Command"), true);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool BluetoothRun::txKeepSendTest(const RunContext &ctx, const BluetoothSettings &s)
{
    const bool ok =
        setReset(ctx, s, true) && setPower(ctx, s) && setPacketCount(ctx, s) && setLeTx(ctx, s);
    return !ok;
}

bool BluetoothRun::txRepetition(const RunContext &ctx, const BluetoothSettings &s)
{
    // The chain's result is dropped, because each failed step has already called ctx.fail. The
    // repetition returns true because the board ends the counted transmission by itself.
    setReset(ctx, s, ctx.clear_logs) && setPower(ctx, s) && setPacketCount(ctx, s) &&
        setLeTx(ctx, s) && checkLeEnd(ctx, s);
    return true;
}

bool BluetoothRun::rxTest(const RunContext &ctx, const BluetoothSettings &s, bool first)
{
    return setReset(ctx, s, first) && setLeRx(ctx, s);
}

bool BluetoothRun::readRxCount(const RunContext &ctx, const BluetoothSettings &s)
{
    // RSSI is read only when rx_rssi is set and only after the end command succeeded.
    return setLeEnd(ctx, s) && (!s.rx_rssi || setReadRssi(ctx, s));
}

bool BluetoothRun::carrierTest(const RunContext &ctx, const BluetoothSettings &s)
{
    const bool ok = setReset(ctx, s, true) && setPower(ctx, s) && setCarrier(ctx, s);
    return !ok;
}

// ---------------------------------------------------------------- exchanges

bool BluetoothRun::standardExchange(const RunContext &ctx, const HciExchange &exchange)
{
    // Every HciExchange passed here must have command set; it is dereferenced unchecked.
    HciCommand &command = *exchange.command;
    QVector<LogLine> result_lines;
    const std::optional<int> code = exchanger.exchange(
        ctx.run,
        [&]() -> std::optional<ExchangeRequest> {
            ExchangeRequest request;
            if (exchange.set_parameters) {
                std::optional<QVector<LogLine>> params = exchange.set_parameters();
                // A parameter the command refuses produces no request, so nothing is sent for this
                // step.
                if (!params) {
                    return std::nullopt;
                }
                request.params = *params;
            }
            request.log_bytes = command.getCommandData();
            // The frame is built from the same bytes that are logged, so the log shows exactly the
            // command sent.
            request.frame = DeviceCommand::buildPackData(request.log_bytes);
            request.title = exchange.title;
            request.first = exchange.first;
            request.log_view = exchange.log_view;
            request.on_board = [&ctx, &exchange](bool reached) {
                ctx.record.sent(reached, exchange.board_after);
            };
            return request;
        },
        [&](const ByteList &report) {
            ReplyCheck reply;
            // checkGetPackData unpacks the report for the command's reply length; an empty result
            // counts as a bad reply whatever the check would say.
            reply.shown = DeviceCommand::checkGetPackData(
                report, command.getReportData().getCommandDataLen());
            reply.ok =
                !reply.shown.empty() && (exchange.accept ? exchange.accept(reply.shown)
                                                         : command.checkCmdReport(reply.shown));
            // Result lines come only from an accepted reply, so a rejected report never updates
            // the record, RSSI included.
            if (reply.ok && exchange.result_line) {
                result_lines.append(exchange.result_line());
            }
            return reply;
        },
        [&](int result) {
            log.result(result, result_lines, exchange.cmd_name, exchange.log_view);
            if (result != CMD_OK) {
                // Strips the brackets from the title: "[Reset Command]" gives "Reset Command".
                ctx.fail(exchange.title.mid(1, exchange.title.size() - 2), result);
            }
        });
    return code == CMD_OK;
}

bool BluetoothRun::setReset(const RunContext &ctx, const BluetoothSettings &s, bool first)
{
    HciExchange exchange;
    exchange.command = &reset;
    exchange.title = QStringLiteral("[Reset Command]");
    // Marked first only when the logs are being cleared, so a repetition that keeps its logs does
    // not start a new block.
    exchange.first = first && ctx.clear_logs;
    exchange.cmd_name = QStringLiteral("Reset Command");
    exchange.log_view = showCommandLines(s);
    // Reset ends any test the board runs.
    exchange.board_after = RunResult::BoardState::Idle;
    return standardExchange(ctx, exchange);
}

bool BluetoothRun::setPower(const RunContext &ctx, const BluetoothSettings &s)
{
    HciExchange exchange;
    exchange.command = &hci_tx_pow;
    exchange.title = QStringLiteral("[Tx Power Command]");
    exchange.set_parameters = [this, &s]() -> std::optional<QVector<LogLine>> {
        // The same step serves TX and carrier; carrier mode takes carrier_pow, every other mode
        // tx_pow.
        const int power = s.rf_mode == BluetoothSettings::CARRIER_MODE ? s.carrier_pow : s.tx_pow;
        if (!hci_tx_pow.setPowerIdx(power)) {
            return std::nullopt;
        }
        return QVector<LogLine>{colored(hci_tx_pow.getPowerStr(), 205, 0, 205)};
    };
    return standardExchange(ctx, exchange);
}

bool BluetoothRun::setPacketCount(const RunContext &ctx, const BluetoothSettings &s)
{
    HciExchange exchange;
    exchange.command = &tx_packet;
    exchange.title = QStringLiteral("[Tx Packet Count Command]");
    exchange.set_parameters = [this, &s]() -> std::optional<QVector<LogLine>> {
        if (!tx_packet.setPacketCount(s.tx_pk_num)) {
            return std::nullopt;
        }
        return QVector<LogLine>{packetCountLine(tx_packet)};
    };
    return standardExchange(ctx, exchange);
}

bool BluetoothRun::setLeTx(const RunContext &ctx, const BluetoothSettings &s)
{
    HciExchange exchange;
    exchange.command = &le_tx;
    exchange.title = QStringLiteral("[LE Transmitter Test Command]");
    exchange.set_parameters = [this, &s]() -> std::optional<QVector<LogLine>> {
        if (!le_tx.setChannelValue(s.tx_channel) || !le_tx.setDataLen(s.tx_data_len) ||
            !le_tx.setPacketPaload(s.tx_payload) || !le_tx.setPhyIdx(s.tx_phy)) {
            return std::nullopt;
        }
        return QVector<LogLine>{colored(le_tx.getChannelFreqStr(), 0, 0, 205),
                                colored(le_tx.getDataLenStr(), 205, 100, 0),
                                colored(le_tx.getPacketPaloadStr(), 205, 0, 205),
                                colored(le_tx.getPhyStr(), 0, 205, 0)};
    };
    // Once the LE Transmitter command reaches the board, the board is recorded as working until an
    // end or reset.
    exchange.board_after = RunResult::BoardState::Working;
    return standardExchange(ctx, exchange);
}

bool BluetoothRun::setLeRx(const RunContext &ctx, const BluetoothSettings &s)
{
    HciExchange exchange;
    exchange.command = &le_rx;
    exchange.title = QStringLiteral("[LE Receiver Command]");
    exchange.set_parameters = [this, &s]() -> std::optional<QVector<LogLine>> {
        if (!le_rx.setChannelValue(s.rx_channel) || !le_rx.setPhyIdx(s.rx_phy) ||
            !le_rx.setModulationIndex(s.rx_modu)) {
            return std::nullopt;
        }
        return QVector<LogLine>{colored(le_rx.getChannelFreqStr(), 0, 0, 205),
                                colored(le_rx.getPhyStr(), 205, 100, 0),
                                colored(le_rx.getModulationIndexStr(), 205, 0, 205)};
    };
    exchange.cmd_name = QStringLiteral("LE Receiver Command");
    // Unlike the other steps, this one follows the option itself rather than showCommandLines,
    // which gives the same value in receive mode.
    exchange.log_view = !s.rx_only_view_read;
    exchange.board_after = RunResult::BoardState::Working;
    return standardExchange(ctx, exchange);
}

bool BluetoothRun::setReadRssi(const RunContext &ctx, const BluetoothSettings &s)
{
    HciExchange exchange;
    exchange.command = &read_rssi;
    exchange.title = QStringLiteral("[Read RSSI Command]");
    exchange.cmd_name = QStringLiteral("Read RSSI Command");
    exchange.log_view = showCommandLines(s);
    // The reply is checked with read_rssi's own checkCmdReport, called directly rather than
    // through the HciCommand reference.
    exchange.accept = [this](const ByteList &event) { return read_rssi.checkCmdReport(event); };
    exchange.result_line = [this, &ctx] {
        const int out = read_rssi.getReportRssiOut();
        // 0x0248 is the board's default value, not a measurement.
        if (out != RSSI_OUT_DEFAULT) {
            ctx.record.update([out](RunResult &r) {
                // Example: out 16184 gives (16184 - 16384) / 4 = -50 dBm, rounded to the nearest
                // integer.
                r.rssi_dbm = static_cast<int>(std::lround((out - 16384) / 4.0));
            });
        }
        return colored(read_rssi.getReportRssiOutStr(), 0, 0, 255);
    };
    return standardExchange(ctx, exchange);
}

bool BluetoothRun::setCarrier(const RunContext &ctx, const BluetoothSettings &s)
{
    HciExchange exchange;
    exchange.command = &carrier;
    exchange.title = QStringLiteral("[Carrier Command]");
    exchange.set_parameters = [this, &s]() -> std::optional<QVector<LogLine>> {
        if (!carrier.setChannelValue(s.carrier_channel)) {
            return std::nullopt;
        }
        return QVector<LogLine>{colored(carrier.getChannelFreqStr(), 0, 0, 205)};
    };
    exchange.board_after = RunResult::BoardState::Working;
    return standardExchange(ctx, exchange);
}

BluetoothRun::LeEndReply BluetoothRun::checkLeEndReport(const ByteList &report) const
{
    LeEndReply reply;
    reply.shown =
        DeviceCommand::checkGetPackData(report, le_end.getReportData().getCommandDataLen());
    const auto [accepted, count] = le_end.checkCmdReport(reply.shown);
    // CMD_OK needs both a non-empty unpacked report and acceptance; the count is copied either way
    // but is used only on CMD_OK.
    reply.code = !reply.shown.empty() && accepted ? CMD_OK : CMD_RPT_FAIL;
    reply.count = count;
    return reply;
}

bool BluetoothRun::setLeEnd(const RunContext &ctx, const BluetoothSettings &s)
{
    // Only receive mode reads the count here; endTest passes false, so ending a keep-send or
    // carrier test never records a count.
    return leEndExchange(ctx, s, s.rf_mode == BluetoothSettings::RX_MODE);
}

bool BluetoothRun::endTest(const RunContext &ctx, const BluetoothSettings &s)
{
    return leEndExchange(ctx, s, false);
}

bool BluetoothRun::leEndExchange(const RunContext &ctx, const BluetoothSettings &s, bool read_count)
{
    const bool show = showCommandLines(s);
    LeEndReply reply;
    bool went_out = false;
    const std::optional<int> code = exchanger.exchange(
        ctx.run,
        [&]() -> std::optional<ExchangeRequest> {
            ExchangeRequest request;
            request.log_bytes = le_end.getCommandData();
            request.frame = DeviceCommand::buildPackData(request.log_bytes);
            request.title = QStringLiteral("[LE Test End Command]");
            request.log_view = show;
            request.on_board = [&](bool reached) {
                // Kept true once any attempt reached the board, even if on_board is called again
                // with false.
                went_out = went_out || reached;
                // Any LE Test End that reaches the board leaves it idle.
                ctx.record.sent(reached, RunResult::BoardState::Idle);
            };
            return request;
        },
        [&](const ByteList &report) {
            reply = checkLeEndReport(report);
            return ReplyCheck{reply.code == CMD_OK, reply.shown};
        },
        [&](int result) {
            // Outside receive mode only the code is logged, with no name or extra lines.
            if (s.rf_mode != BluetoothSettings::RX_MODE) {
                log.result(result);
            } else {
                QVector<LogLine> lines;
                if (result == CMD_OK && read_count) {
                    lines.append(
                        colored(QStringLiteral("Rx Count: %1").arg(reply.count), 0, 205, 0));
                }
                log.result(result, lines, QStringLiteral("LE Test End Command"), show);
            }
            if (result == CMD_OK && read_count) {
                const int count = reply.count;
                ctx.record.update([count](RunResult &r) { r.rx_count = count; });
            } else if (result != CMD_OK) {
                ctx.fail(QStringLiteral("LE Test End Command"), result);
            }
        });
    // True whenever a code came back and the frame reached the board, even when the reply was bad;
    // false when no code came back or nothing went out.
    return code && went_out;
}

int BluetoothRun::leEndWaitMs(const BluetoothSettings &s)
{
    // A scratch command turns the settings into the PHY value and data length that the timing
    // formula takes, together with the packet count.
    HciLeTxV2 tx;
    tx.setDataLen(s.tx_data_len);
    tx.setPhyIdx(s.tx_phy);
    return LeTestTiming::endReportWaitMs(tx.getPhyVal(), tx.getDataLen(), s.tx_pk_num);
}

bool BluetoothRun::checkLeEnd(const RunContext &ctx, const BluetoothSettings &s)
{
    // When the run is already stopped, the wait line is not logged and no report is awaited.
    if (!exchanger.underLockUnlessStopped(ctx.run, [this] {
            log.command(ByteList(), QStringLiteral("[Wait LE Test End Command]"));
        })) {
        return false;
    }
    // A long wait for the board's own report: made without holding the exchange lock, and sized by
    // the expected transmission time.
    const TestExchange::BoardReport got = exchanger.waitReport(ctx.run, leEndWaitMs(s));
    bool ok = false;
    const QString step = QStringLiteral("Wait LE Test End Command");
    // The last step of the repetition.
    exchanger.endOfTest(ctx, got, step, [&](const std::optional<ByteList> &report) {
        // No report within the wait counts as a time-out with a count of 0.
        int code = CMD_TIMEOUT_NO_RPT;
        int count = 0;
        if (report) {
            const LeEndReply reply = checkLeEndReport(*report);
            log.received(reply.shown);
            code = reply.code;
            count = reply.count;
        }
        log.result(code);
        ok = code == CMD_OK;
        // The end is always recorded, on failure too, with the count the board reported or 0.
        ctx.record.transmissionEnded(ok, count);
        if (!ok) {
            ctx.fail(step, code);
        }
    });
    return ok;
}
