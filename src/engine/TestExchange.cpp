/*
 * Runs the test threads' command exchanges and board waits on one HID channel. exchange and the
 * two underLock methods hold the channel's exchange lock for their whole body, and sendAndCheck
 * does the send, the read and the log lines inside it. waitReport, watchBoard and idleOnBoard read
 * without the lock and tell a read that ran its full time from one that ended early; earlyEnd
 * sorts an early end into a lost board or a deliberate close. endOfTest takes a waitReport result
 * and judges it under the lock.
 */
#include "TestExchange.h"

#include "CommandResult.h"
#include "EngineLogger.h"
#include "RunContext.h"
#include "usb_hid/HidDeviceControl.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

TestExchange::TestExchange(HidDeviceControl &channel, EngineLogger &log)
    : channel(channel), log(log)
{}

std::optional<int> TestExchange::exchange(const TestRunToken &run, const Prepare &prepare,
                                          const Check &check, const LogResult &log_result,
                                          int timeout_ms)
{
    // Made before the lock, so the log pauses of this exchange come after its release.
    const EngineLogger::DeferredPauses pauses;
    // Held through log_result, so no other exchange can come between a command and its result
    // line.
    const HidExchangeLock lock = channel.lockExchange();
    // Looked at under the lock: once a stop took the channel for its own exchanges, a stopped
    // run sends nothing after them.
    if (run.stopRequested()) {
        // Returning nothing instead of a code lets the caller tell a stopped run from a failed
        // exchange.
        return std::nullopt;
    }
    const int code = sendAndCheck(prepare, check, timeout_ms);
    log_result(code);
    return code;
}

int TestExchange::sendAndCheck(const Prepare &prepare, const Check &check, int timeout_ms)
{
    const std::optional<ExchangeRequest> request = prepare();
    if (!request) {
        return CMD_SEND_FAIL;
    }
    const auto tell = [&request](bool reached) {
        if (request->on_board) {
            request->on_board(reached);
        }
    };
    const bool sent = channel.send(request->frame);
    // The board's fate is reported before the command is logged, and the command is logged even
    // when the send failed.
    tell(sent);
    log.command(request->log_bytes, request->title, request->params, request->first,
                request->log_view);
    if (!sent) {
        return CMD_SEND_FAIL;
    }
    const Clock::time_point read_start = Clock::now();
    const auto [replied, report] = channel.read(timeout_ms);
    if (!replied) {
        // Only an early end on a channel still open counts as lost. With timeout_ms 100, a read
        // back empty after 30 ms calls on_board(false); one that waited the full 100 ms only
        // returns CMD_TIMEOUT_NO_RPT.
        if (Clock::now() < read_start + std::chrono::milliseconds(timeout_ms) &&
            earlyEnd() == WaitEnd::Lost) {
            tell(false);
        }
        return CMD_TIMEOUT_NO_RPT;
    }
    const ReplyCheck reply = check(report);
    log.received(reply.shown);
    return reply.ok ? CMD_OK : CMD_RPT_FAIL;
}

void TestExchange::underLock(const std::function<void()> &fn)
{
    const EngineLogger::DeferredPauses pauses;
    const HidExchangeLock lock = channel.lockExchange();
    fn();
}

bool TestExchange::underLockUnlessStopped(const TestRunToken &run, const std::function<void()> &fn)
{
    const EngineLogger::DeferredPauses pauses;
    const HidExchangeLock lock = channel.lockExchange();
    if (run.stopRequested()) {
        return false;
    }
    fn();
    return true;
}

void TestExchange::endOfTest(
    const RunContext &ctx, const BoardReport &got, const QString &step,
    const std::function<void(const std::optional<ByteList> &report)> &judge)
{
    underLockUnlessStopped(ctx.run, [&] {
        if (!ctx.record.claimEnd(ctx.run)) {
            return;
        }
        // Lost only when no report came; a report that did arrive is judged.
        if (!got.report && got.end == WaitEnd::Lost) {
            log.boardLost();
            ctx.record.lost(step);
            return;
        }
        judge(got.report);
    });
}

TestExchange::WaitEnd TestExchange::earlyEnd() const
{
    // An open channel means the read failed on the device; a closed one means it was closed on
    // purpose.
    return channel.isOpen() ? WaitEnd::Lost : WaitEnd::Stopped;
}

TestExchange::BoardReport TestExchange::waitReport(const TestRunToken &run, int wait_ms,
                                                   const std::atomic<bool> *keep_waiting)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (run.stopRequested() || (keep_waiting != nullptr && !*keep_waiting)) {
            return {std::nullopt, WaitEnd::Stopped};
        }
        const Clock::time_point slice_start = Clock::now();
        // Rounding up keeps a remainder below one millisecond from turning into a zero read. With
        // wait_ms 250, the reads are 100, 100 and 50 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - slice_start);
        const int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, WAIT_SLICE_MS));
        auto [replied, report] = channel.read(slice);
        if (replied) {
            return {std::move(report), WaitEnd::Elapsed};
        }
        const Clock::time_point now = Clock::now();
        // A read ends before its time only when the device failed or was closed.
        if (now < slice_start + std::chrono::milliseconds(slice)) {
            return {std::nullopt, earlyEnd()};
        }
        if (now >= deadline) {
            return {std::nullopt, WaitEnd::Elapsed};
        }
    }
}

bool TestExchange::idleOnBoard(int ms)
{
    const Clock::time_point start = Clock::now();
    const auto [replied, report] = channel.read(ms);
    // Any report read here is dropped.
    return replied || Clock::now() >= start + std::chrono::milliseconds(ms);
}

TestExchange::WaitEnd TestExchange::watchBoard(const TestRunToken &run, int ms)
{
    // The look itself: a read this short keeps a stop's exchange waiting no longer.
    constexpr int LOOK_MS = 5;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int step = LOSS_CHECK_MS;
        if (ms >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return WaitEnd::Elapsed;
            }
            // The last step shrinks to what is left. With ms 250, the steps are about 100, 100 and
            // 40 ms, each followed by a 5 ms look.
            step = static_cast<int>(std::min<long long>(left, LOSS_CHECK_MS));
        }
        if (!run.sleepMs(step)) {
            return WaitEnd::Stopped;
        }
        if (!idleOnBoard(LOOK_MS)) {
            // The stop is checked first, so a look that fails during a stop counts as Stopped, not
            // as a loss.
            return run.stopRequested() ? WaitEnd::Stopped : earlyEnd();
        }
    }
}
