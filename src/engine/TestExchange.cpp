#include "TestExchange.h"

#include "CommandResult.h"
#include "EngineLogger.h"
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
    const HidExchangeLock lock = channel.lockExchange();
    // Looked at under the lock: once a stop took the channel for its own exchanges, a stopped
    // run sends nothing after them.
    if (run.stopRequested()) {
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
    const bool sent = channel.send(request->frame);
    log.command(request->log_bytes, request->title, request->params, request->first,
                request->log_view);
    if (!sent) {
        return CMD_SEND_FAIL;
    }
    const auto [replied, report] = channel.read(timeout_ms);
    if (!replied) {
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

std::optional<ByteList> TestExchange::waitReport(const TestRunToken &run, int wait_ms,
                                                 const std::atomic<bool> *keep_waiting)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (run.stopRequested() || (keep_waiting != nullptr && !*keep_waiting)) {
            return std::nullopt;
        }
        const Clock::time_point slice_start = Clock::now();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - slice_start);
        const int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, WAIT_SLICE_MS));
        auto [replied, report] = channel.read(slice);
        if (replied) {
            return std::move(report);
        }
        const Clock::time_point now = Clock::now();
        // A read ends before its time only when the device failed or was closed.
        if (now >= deadline || now < slice_start + std::chrono::milliseconds(slice)) {
            return std::nullopt;
        }
    }
}

bool TestExchange::idleOnBoard(int ms)
{
    const Clock::time_point start = Clock::now();
    const auto [replied, report] = channel.read(ms);
    return replied || Clock::now() >= start + std::chrono::milliseconds(ms);
}
