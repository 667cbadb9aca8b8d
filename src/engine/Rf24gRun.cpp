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
    return !(s.rf_mode == Rf24gSettings::RX_MODE && s.rx_only_info);
}

// ---------------------------------------------------------------- sequences

bool Rf24gRun::runTest(const RunContext &ctx, const Rf24gSettings &s, double time_scale,
                       bool no_stop)
{
    switch (s.rf_mode) {
    case Rf24gSettings::CARRIER_MODE:
        return !(setStart(ctx, s) && setCarrier(ctx, s));
    case Rf24gSettings::HOP_MODE:
        return !(setStart(ctx, s) && setHop(ctx, s));
    case Rf24gSettings::TX_MODE:
        return txTest(ctx, s);
    case Rf24gSettings::RX_MODE:
        return rxTest(ctx, s, time_scale, no_stop);
    default:
        return false;
    }
}

bool Rf24gRun::txTest(const RunContext &ctx, const Rf24gSettings &s)
{
    const bool ok = setStart(ctx, s) && setTx(ctx, s);
    const bool counted = s.tx_count > 0;
    if (ok && counted) {
        // The wait in seconds from a hand-edited settings file may exceed the int range.
        waitEnd(ctx, static_cast<int>(std::clamp<long long>(s.tx_wait * 1000LL, 0, INT_MAX)));
    }
    return !ok || counted;
}

bool Rf24gRun::rxTest(const RunContext &ctx, const Rf24gSettings &s, double time_scale,
                      bool no_stop)
{
    if (setStart(ctx, s) && setRx(ctx, s)) {
        flags.rx_wait_flag = true;
        const CountDownEnd end = setRxWait(ctx, s, time_scale);
        // Without auto-open mode, a stop question answered Yes may take the end command:
        // exactly one of the two sends it.
        if (end == CountDownEnd::RanOut && (no_stop || ctx.run.claimOnce())) {
            setEnd(ctx, s, true);
        } else if (end == CountDownEnd::Lost) {
            log.note({LogSpan{QString(), 200 << 16, view_str::DEV_LOSE_STR}});
            ctx.record.fail(QStringLiteral("Rx count-down"), QStringLiteral("Board lost"));
        }
    }
    count_down(-1, s.rx_wait);
    return true;
}

Rf24gRun::CountDownEnd Rf24gRun::setRxWait(const RunContext &ctx, const Rf24gSettings &s,
                                           double time_scale)
{
    const double total = s.rx_wait;
    Clock::time_point start = Clock::now();
    int shown = -1;
    while (flags.rx_wait_flag && !ctx.run.stopRequested()) {
        const double used =
            std::chrono::duration<double>(Clock::now() - start).count() / time_scale;
        const int remaining = used > total ? 0 : static_cast<int>(total - used);
        if (remaining != shown) {
            shown = remaining;
            count_down(remaining, s.rx_wait);
        }
        if (used > total) {
            return CountDownEnd::RanOut;
        }
        // The time the stop question is open does not count.
        const Clock::time_point pause_start = Clock::now();
        if (!ctx.run.waitWhileSet(flags.stop_ask)) {
            return CountDownEnd::Stopped;
        }
        start += Clock::now() - pause_start;
        // The step is spent listening to the board, so an unplugged board ends the count-down.
        // A device closed on purpose is not a lost one.
        if (!exchanger.idleOnBoard(static_cast<int>(std::lround(RX_WAIT_STEP_MS * time_scale)))) {
            return ctx.run.stopRequested() || !exchanger.device().isOpen() ? CountDownEnd::Stopped
                                                                           : CountDownEnd::Lost;
        }
    }
    return CountDownEnd::Stopped;
}

bool Rf24gRun::waitEnd(const RunContext &ctx, int wait_ms)
{
    flags.tx_wait_flag = true;
    const std::optional<ByteList> report =
        exchanger.waitReport(ctx.run, wait_ms, &flags.tx_wait_flag);
    flags.tx_wait_flag = false;
    if (ctx.run.stopRequested()) {
        return false;
    }
    int code = CMD_TIMEOUT_NO_RPT;
    if (report) {
        // The first report ends the wait, whatever it holds.
        const auto [match, shown] = Rf24gCommand::checkNormalTestEndReport(*report);
        log.received(shown);
        code = match ? CMD_OK : CMD_RPT_FAIL;
    }
    log.command(ByteList(), QStringLiteral("[Wait End Command]"));
    log.result(code);
    ctx.record.update([code](RunResult &r) { r.tx_end_report = code == CMD_OK; });
    if (code != CMD_OK) {
        ctx.record.fail(QStringLiteral("Wait End Command"), code);
    }
    return code == CMD_OK;
}

// ---------------------------------------------------------------- exchanges

std::optional<int> Rf24gRun::commandExchange(const RunContext &ctx,
                                             const std::pair<bool, ByteList> &command,
                                             const QString &title, const QVector<LogLine> &params,
                                             bool first, bool log_view,
                                             const TestExchange::LogResult &log_result,
                                             const TestExchange::Check &check)
{
    const std::optional<int> code = exchanger.exchange(
        ctx.run,
        [&]() -> std::optional<ExchangeRequest> {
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
        log_result);
    if (code && *code != CMD_OK) {
        ctx.record.fail(title.mid(1, title.size() - 2), *code);
    }
    return code;
}

bool Rf24gRun::stepExchange(const RunContext &ctx, const std::pair<bool, ByteList> &command,
                            const QString &title, const QVector<LogLine> &params)
{
    const std::optional<int> code = commandExchange(ctx, command, title, params, false, true,
                                                    [this](int result) { log.result(result); });
    return code == CMD_OK;
}

bool Rf24gRun::setStart(const RunContext &ctx, const Rf24gSettings &s)
{
    const bool show = showCommandLines(s);
    const std::optional<int> code =
        commandExchange(ctx, Rf24gCommand::getStartCmd(), QStringLiteral("[Start Command]"), {},
                        ctx.clear_logs, show, [this, show](int result) {
                            log.result(result, {}, QStringLiteral("Start Command"), show);
                        });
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
    if (s.tx_count > 0) {
        params.append(colored(Rf24gCommand::getTxCountInfoStr(s.tx_count), 0, 100, 205));
    }
    return stepExchange(ctx, Rf24gCommand::getTxCmd(s.tx_channel, s.tx_pow, s.tx_phy, s.tx_count),
                        QStringLiteral("[Tx Command]"), params);
}

bool Rf24gRun::setRx(const RunContext &ctx, const Rf24gSettings &s)
{
    const std::pair<bool, ByteList> command = Rf24gCommand::getRxCmd(s.rx_channel, s.rx_phy);
    // A command that does not build logs its send failure with the show flag clear.
    const bool show = command.first && !s.rx_only_info;
    const std::optional<int> code = commandExchange(
        ctx, command, QStringLiteral("[Rx Command]"),
        {freqLine(s.rx_channel), colored(Rf24gCommand::GetPhyInfoStr(s.rx_phy), 205, 100, 0)},
        false, show, [this, show](int result) { log.result(result, {}, QString(), show); });
    return code == CMD_OK;
}

bool Rf24gRun::setEnd(const RunContext &ctx, const Rf24gSettings &s, bool rx)
{
    const bool show = showCommandLines(s);
    const std::pair<bool, ByteList> command = Rf24gCommand::getTestEndCmd();
    int count = 0;
    const std::optional<int> code = commandExchange(
        ctx, command, QStringLiteral("[End Command]"), {}, false, show,
        [&](int result) {
            const QVector<LogLine> lines =
                rx && result == CMD_OK ? rxResultLines(count, s.rx_count) : QVector<LogLine>();
            log.result(result, lines, QStringLiteral("End Command"), show);
        },
        [&](const ByteList &report) {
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
    if (rx && code == CMD_OK) {
        const int target = s.rx_count;
        ctx.record.update([count, target](RunResult &r) {
            r.rx_count = count;
            r.rx_target = target;
            r.rx_percent = RxPercent::of(count, target);
        });
    }
    return code == CMD_OK;
}

QVector<LogLine> Rf24gRun::rxResultLines(int count, int target)
{
    LogLine result;
    result.append(
        LogSpan{QString::number(target), (250 << 16) | (100 << 8), view_str::RX_OBJ_COUNT_STR});
    result.append(LogSpan{QStringLiteral(" "), LogSpan::PLAIN, nullptr});
    result.append(
        LogSpan{percentText(count, target) + (target > 0 ? QStringLiteral(" %") : QString()),
                (250 << 16) | (100 << 8), view_str::RX_PERCENT_STR});
    return {colored(QStringLiteral("Rx Count: %1").arg(count), 0, 205, 0), result};
}

QString Rf24gRun::percentText(int count, int target)
{
    const std::optional<double> percent = RxPercent::of(count, target);
    return percent ? RxPercent::text(*percent) : QString::fromLatin1(NO_TARGET_TEXT);
}
