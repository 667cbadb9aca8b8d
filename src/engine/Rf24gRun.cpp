/*
 * Runs the board's 2.4G tests. runTest first asks refusedCommand whether the mode's command builds
 * from the settings, then sends the start command and the mode's command through commandExchange,
 * which gives TestExchange a request builder, a reply check and a result logger. A counted
 * transmission then waits for its end report in waitEnd. Receive runs the count-down in setRxWait
 * on the Flags shared with the controlling thread, then ends with setEnd carrying the received
 * count. Outcomes go into ctx.record: what reached the board, claimEnd to take the test's end, and
 * failures through ctx.fail.
 */
#include "Rf24gRun.h"

#include "CommandResult.h"
#include "EngineLogger.h"
#include "RunRecord.h"
#include "language/view_str.h"
#include "rf_test/Rf24gCommand.h"
#include "rf_test/RxPercent.h"
#include "usb_hid/HidDeviceControl.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

LogLine colored(const QString &text, int r, int g, int b)
{
    return EngineLogger::line(text, r, g, b);
}

LogLine freqLine(int channel)
{
    return colored(Rf24gCommand::getFreqInfoStr(channel), 0, 0, 205);
}

} // namespace

Rf24gRun::Rf24gRun(TestExchange &exchanger, EngineLogger &log, Flags &flags, CountDown count_down)
    : exchanger(exchanger), log(log), flags(flags), count_down(std::move(count_down))
{}

bool Rf24gRun::showCommandLines(const Rf24gSettings &s)
{
    // False only in receive mode with rx_only_info set. The value goes to the start, receive and
    // end exchanges as log_view, and to their log.result calls.
    return !(s.rf_mode == Rf24gSettings::RX_MODE && s.rx_only_info);
}

// ---------------------------------------------------------------- sequences

bool Rf24gRun::runTest(const RunContext &ctx, const Rf24gSettings &s, double time_scale)
{
    // A refused test counts as over (true). Logging and failing happen under the lock unless the
    // run was already stopped, so a stopped run records nothing here.
    if (const std::optional<QString> refused = refusedCommand(s)) {
        // Nothing reaches the board, not even the start command.
        exchanger.underLockUnlessStopped(ctx.run, [&] {
            log.refused(*refused, showCommandLines(s));
            ctx.fail(*refused, QString::fromLatin1(RunRecord::REFUSED_REASON));
        });
        return true;
    }
    switch (s.rf_mode) {
    case Rf24gSettings::CARRIER_MODE:
        // Negated: false, meaning the board is left working until a stop, only when both the start
        // and the mode's command got CMD_OK. Any failure makes the test over.
        return !(setStart(ctx, s) && setCarrier(ctx, s));
    case Rf24gSettings::HOP_MODE:
        return !(setStart(ctx, s) && setHop(ctx, s));
    case Rf24gSettings::TX_MODE:
        return txTest(ctx, s);
    case Rf24gSettings::RX_MODE:
        return rxTest(ctx, s, time_scale);
    default:
        // An unknown mode sends nothing and counts as over.
        return true;
    }
}

std::optional<QString> Rf24gRun::refusedCommand(const Rf24gSettings &s)
{
    switch (s.rf_mode) {
    case Rf24gSettings::CARRIER_MODE:
        if (!Rf24gCommand::getCarrierCmd(s.carrier_channel, s.carrier_pow).first) {
            return QStringLiteral("Carrier Command");
        }
        break;
    case Rf24gSettings::HOP_MODE:
        // The channel range, hop time and count are fixed constants, so only hop_pow and hop_phy
        // can make this command refuse.
        if (!Rf24gCommand::getHopCmd(HOP_MIN_CHANNEL, HOP_MAX_CHANNEL, s.hop_pow, s.hop_phy,
                                     HOP_TIME, HOP_COUNT)
                 .first) {
            return QStringLiteral("Hop Command");
        }
        break;
    case Rf24gSettings::TX_MODE:
        if (!Rf24gCommand::getTxCmd(s.tx_channel, s.tx_pow, s.tx_phy, s.tx_count).first) {
            return QStringLiteral("Tx Command");
        }
        break;
    case Rf24gSettings::RX_MODE:
        if (!Rf24gCommand::getRxCmd(s.rx_channel, s.rx_phy).first) {
            return QStringLiteral("Rx Command");
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

bool Rf24gRun::txTest(const RunContext &ctx, const Rf24gSettings &s)
{
    // setTx is reached only when the start command got CMD_OK.
    const bool ok = setStart(ctx, s) && setTx(ctx, s);
    const bool counted = s.tx_count > 0;
    if (ok && counted) {
        waitEnd(ctx, s);
    }
    // Traced: both OK with tx_count 5 waits in waitEnd and returns true. Both OK with tx_count 0
    // returns false, so the board keeps sending until a stop. A failed step returns true at once.
    return !ok || counted;
}

bool Rf24gRun::rxTest(const RunContext &ctx, const Rf24gSettings &s, double time_scale)
{
    if (setStart(ctx, s) && setRx(ctx, s)) {
        // Set before the count-down, which runs only while this flag stays set. The controlling
        // thread clears it to end the loop as Stopped.
        flags.rx_wait_flag = true;
        switch (setRxWait(ctx, s, time_scale)) {
        case CountDownEnd::RanOut:
            endReceive(ctx, s);
            break;
        case CountDownEnd::Lost:
            exchanger.underLockUnlessStopped(ctx.run, [&] {
                // claimEnd lets only one of this run and a concurrent stop report the lost board.
                if (ctx.record.claimEnd(ctx.run)) {
                    log.boardLost();
                    ctx.record.lost(QStringLiteral("Rx count-down"));
                }
            });
            break;
        case CountDownEnd::Stopped:
            break;
        }
    }
    // Sent on every path, including a failed set-up, so no stale figure stays shown.
    count_down(-1, s.rx_wait);
    // A receive test is always over once its count-down has ended.
    return true;
}

void Rf24gRun::endReceive(const RunContext &ctx, const Rf24gSettings &s)
{
    // Claimed and sent under one hold of the lock: a stop either took the test before (and
    // sends this end command itself) or finds it taken.
    exchanger.underLockUnlessStopped(ctx.run, [&] {
        if (ctx.record.claimEnd(ctx.run)) {
            // Its own token: nothing but the window's closing may cut the end command short.
            const TestRunToken own;
            // rx is true, so the end command's reply is read for the received count.
            setEnd(RunContext{own, ctx.record, false}, s, true);
        }
    });
}

Rf24gRun::CountDownEnd Rf24gRun::setRxWait(const RunContext &ctx, const Rf24gSettings &s,
                                           double time_scale)
{
    const double total = s.rx_wait;
    Clock::time_point start = Clock::now();
    int shown = -1;
    // Leaves as Stopped once rx_wait_flag is cleared or a stop is requested.
    while (flags.rx_wait_flag && !ctx.run.stopRequested()) {
        // time_scale stretches the clock. With rx_wait 10 and time_scale 0.5, one real second
        // counts as two, and each idle step below lasts lround(100 * 0.5) = 50 ms.
        const double used =
            std::chrono::duration<double>(Clock::now() - start).count() / time_scale;
        // Truncated to whole seconds. With rx_wait 10 and 2.3 s used, remaining is 7. With 9.4 s
        // used it is already 0, and RanOut comes once used passes 10.
        const int remaining = used > total ? 0 : static_cast<int>(total - used);
        // Only a change is sent, so the display gets about one update per second, not one per
        // step.
        if (remaining != shown) {
            shown = remaining;
            // Under the lock: no figure of a stopped run follows the stop's clearing.
            exchanger.underLockUnlessStopped(ctx.run, [&] { count_down(remaining, s.rx_wait); });
        }
        if (used > total) {
            return CountDownEnd::RanOut;
        }
        // The time the stop question is open does not count.
        const Clock::time_point pause_start = Clock::now();
        if (!ctx.run.waitWhileSet(flags.stop_ask)) {
            return CountDownEnd::Stopped;
        }
        // Shifting start forward by the pause length removes the pause from used.
        start += Clock::now() - pause_start;
        // The step is spent listening to the board, so an unplugged board ends the count-down.
        // A device closed on purpose is not a lost one.
        if (!exchanger.idleOnBoard(static_cast<int>(std::lround(RX_WAIT_STEP_MS * time_scale)))) {
            // With no stop and the device still open, a failed idle step means the board is gone.
            return ctx.run.stopRequested() || !exchanger.device().isOpen() ? CountDownEnd::Stopped
                                                                           : CountDownEnd::Lost;
        }
    }
    return CountDownEnd::Stopped;
}

bool Rf24gRun::waitEnd(const RunContext &ctx, const Rf24gSettings &s)
{
    // The wait in seconds from a hand-edited settings file may exceed the int range.
    const int wait_ms = static_cast<int>(std::clamp<long long>(s.tx_wait * 1000LL, 0, INT_MAX));
    flags.tx_wait_flag = true;
    const TestExchange::BoardReport got =
        exchanger.waitReport(ctx.run, wait_ms, &flags.tx_wait_flag);
    flags.tx_wait_flag = false;
    bool ok = false;
    const QString step = QStringLiteral("Wait End Command");
    // The last step of the test.
    exchanger.endOfTest(ctx, got, step, [&](const std::optional<ByteList> &report) {
        // Stays the timeout code when no report came within wait_ms.
        int code = CMD_TIMEOUT_NO_RPT;
        std::optional<int> reported;
        if (report) {
            // The first report ends the wait, whatever it holds.
            const auto [match, shown] = Rf24gCommand::checkNormalTestEndReport(*report);
            log.received(shown);
            code = match ? CMD_OK : CMD_RPT_FAIL;
            // The count the board may add behind the end command's reply.
            const auto with_count = Rf24gCommand::checkAndGetCountReportResult(
                Rf24gCommand::getTestEndCmd().second, *report);
            // Index 0 of the tuple tells whether the count form matched; index 2 holds the count.
            if (std::get<0>(with_count)) {
                reported = std::get<2>(with_count);
            }
        }
        log.command(ByteList(), QStringLiteral("[Wait End Command]"));
        log.result(code);
        ok = code == CMD_OK;
        // A report without a count tells that the packets asked for went out.
        ctx.record.transmissionEnded(ok, reported.value_or(s.tx_count));
        if (!ok) {
            ctx.fail(step, code);
        }
    });
    return ok;
}

// ---------------------------------------------------------------- exchanges

std::optional<int>
Rf24gRun::commandExchange(const RunContext &ctx, const std::pair<bool, ByteList> &command,
                          const QString &title, const QVector<LogLine> &params, bool first,
                          bool log_view, const TestExchange::LogResult &log_result,
                          RunResult::BoardState board_after, const TestExchange::Check &check)
{
    const std::optional<int> code = exchanger.exchange(
        ctx.run,
        [&]() -> std::optional<ExchangeRequest> {
            // A command that did not build yields no request, so nothing goes to the board.
            if (!command.first) {
                return std::nullopt;
            }
            ExchangeRequest request;
            request.frame = command.second;
            request.log_bytes = command.second;
            request.title = title;
            request.params = params;
            request.first = first;
            request.log_view = log_view;
            // Called with whether the frame reached the board, so the record learns the board's
            // state, here board_after, only for a frame that was delivered.
            request.on_board = [&ctx, board_after](bool reached) {
                ctx.record.sent(reached, board_after);
            };
            return request;
        },
        [&](const ByteList &report) {
            if (check) {
                return check(report);
            }
            const auto [match, shown] =
                Rf24gCommand::checkAndGetReportResult(command.second, report);
            return ReplyCheck{match, shown};
        },
        [&](int result) {
            log_result(result);
            if (result != CMD_OK) {
                // Strips the brackets from the title: "[Tx Command]" is reported as "Tx Command".
                ctx.fail(title.mid(1, title.size() - 2), result);
            }
        });
    return code;
}

bool Rf24gRun::stepExchange(const RunContext &ctx, const std::pair<bool, ByteList> &command,
                            const QString &title, const QVector<LogLine> &params)
{
    // Every test step starts something the board keeps doing.
    const std::optional<int> code = commandExchange(
        ctx, command, title, params, false, true, [this](int result) { log.result(result); },
        RunResult::BoardState::Working);
    // A nullopt code from a stopped run compares unequal to CMD_OK, so the step reads as not done.
    return code == CMD_OK;
}

bool Rf24gRun::setStart(const RunContext &ctx, const Rf24gSettings &s)
{
    const bool show = showCommandLines(s);
    const std::optional<int> code = commandExchange(
        ctx, Rf24gCommand::getStartCmd(), QStringLiteral("[Start Command]"), {}, ctx.clear_logs,
        show,
        [this, show](int result) { log.result(result, {}, QStringLiteral("Start Command"), show); },
        RunResult::BoardState::Working);
    return code == CMD_OK;
}

bool Rf24gRun::setCarrier(const RunContext &ctx, const Rf24gSettings &s)
{
    return stepExchange(ctx, Rf24gCommand::getCarrierCmd(s.carrier_channel, s.carrier_pow),
                        QStringLiteral("[Carrier Command]"),
                        {freqLine(s.carrier_channel),
                         colored(Rf24gCommand::getPowInfoStr(s.carrier_pow), 205, 100, 0)});
}

bool Rf24gRun::setHop(const RunContext &ctx, const Rf24gSettings &s)
{
    return stepExchange(ctx,
                        Rf24gCommand::getHopCmd(HOP_MIN_CHANNEL, HOP_MAX_CHANNEL, s.hop_pow,
                                                s.hop_phy, HOP_TIME, HOP_COUNT),
                        QStringLiteral("[Hop Command]"),
                        {colored(Rf24gCommand::getPowInfoStr(s.hop_pow), 205, 0, 205),
                         colored(Rf24gCommand::GetPhyInfoStr(s.hop_phy), 0, 205, 0)});
}

bool Rf24gRun::setTx(const RunContext &ctx, const Rf24gSettings &s)
{
    QVector<LogLine> params{freqLine(s.tx_channel),
                            colored(Rf24gCommand::getPowInfoStr(s.tx_pow), 205, 0, 205),
                            colored(Rf24gCommand::GetPhyInfoStr(s.tx_phy), 0, 205, 0)};
    // The count line is shown only for a counted transmission, matching txTest's waitEnd
    // condition.
    if (s.tx_count > 0) {
        params.append(colored(Rf24gCommand::getTxCountInfoStr(s.tx_count), 0, 100, 205));
    }
    return stepExchange(ctx, Rf24gCommand::getTxCmd(s.tx_channel, s.tx_pow, s.tx_phy, s.tx_count),
                        QStringLiteral("[Tx Command]"), params);
}

bool Rf24gRun::setRx(const RunContext &ctx, const Rf24gSettings &s)
{
    const bool show = showCommandLines(s);
    const std::optional<int> code = commandExchange(
        ctx, Rf24gCommand::getRxCmd(s.rx_channel, s.rx_phy), QStringLiteral("[Rx Command]"),
        {freqLine(s.rx_channel), colored(Rf24gCommand::GetPhyInfoStr(s.rx_phy), 205, 100, 0)},
        false, show, [this, show](int result) { log.result(result, {}, QString(), show); },
        RunResult::BoardState::Working);
    return code == CMD_OK;
}

bool Rf24gRun::setEnd(const RunContext &ctx, const Rf24gSettings &s, bool rx)
{
    const bool show = showCommandLines(s);
    const std::pair<bool, ByteList> command = Rf24gCommand::getTestEndCmd();
    // Written by the reply check and read by the result logger; both lambdas capture it by
    // reference.
    int count = 0;
    const std::optional<int> code = commandExchange(
        ctx, command, QStringLiteral("[End Command]"), {}, false, show,
        [&](int result) {
            // Only an OK reply to a receive end fills in the count and percentage.
            const bool counted = rx && result == CMD_OK;
            log.result(result, counted ? rxResultLines(count, s.rx_count) : QVector<LogLine>(),
                       QStringLiteral("End Command"), show);
            if (counted) {
                const int target = s.rx_count;
                ctx.record.update([count, target](RunResult &r) {
                    r.rx_count = count;
                    r.rx_target = target;
                    // RxPercent::of gets the same count and target that percentText uses for the
                    // logged line.
                    r.rx_percent = RxPercent::of(count, target);
                });
            }
        },
        RunResult::BoardState::Idle,
        [&](const ByteList &report) {
            // The plain end of a non-receive test: checked as commandExchange's default check
            // would check it.
            if (!rx) {
                const auto [match, shown] =
                    Rf24gCommand::checkAndGetReportResult(command.second, report);
                return ReplyCheck{match, shown};
            }
            const auto [match, shown, n] =
                Rf24gCommand::checkAndGetCountReportResult(command.second, report);
            count = n;
            return ReplyCheck{match, shown};
        });
    return code == CMD_OK;
}

QVector<LogLine> Rf24gRun::rxResultLines(int count, int target)
{
    LogLine result;
    // Packed as 0xRRGGBB: (250 << 16) | (100 << 8) gives red 250, green 100, blue 0.
    result.append(
        LogSpan{QString::number(target), (250 << 16) | (100 << 8), view_str::RX_OBJ_COUNT_STR});
    result.append(LogSpan{QStringLiteral(" "), LogSpan::PLAIN, nullptr});
    result.append(
        LogSpan{percentText(count, target) + (target > 0 ? QStringLiteral(" %") : QString()),
                (250 << 16) | (100 << 8), view_str::RX_PERCENT_STR});
    // Two log lines: the received count, then the target and the percentage.
    return {colored(QStringLiteral("Rx Count: %1").arg(count), 0, 205, 0), result};
}

QString Rf24gRun::percentText(int count, int target)
{
    const std::optional<double> percent = RxPercent::of(count, target);
    // RxPercent::of returns no value when there is no target, and then NO_TARGET_TEXT is used.
    return percent ? RxPercent::text(*percent) : QString::fromLatin1(NO_TARGET_TEXT);
}
