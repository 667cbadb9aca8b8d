/*
 * Builds test-log and communication-log entries and hands each one to its sink, with a pause after
 * each entry. A pause sleeps the calling thread unless a DeferredPauses is alive on that thread.
 * In that case the time is summed in thread-local counters and slept once when the last guard
 * ends. command stamps both of its entries with one time.
 */
#include "EngineLogger.h"

#include "CommandResult.h"
#include "fun/FunBase.h"
#include "language/view_str.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {

// The DeferredPauses alive on this thread, and the pause time they hold back.
thread_local int deferring = 0;
// Kept per thread, so deferring on one run's thread never delays another thread's pauses.
thread_local int deferred_ms = 0;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

EngineLogger::DeferredPauses::DeferredPauses()
{
    ++deferring;
}

EngineLogger::DeferredPauses::~DeferredPauses()
{
    // Only the last guard to end sleeps, and exchange zeroes the sum first: two 10 ms pauses under
    // nested guards give one 20 ms sleep when the outer guard ends.
    if (--deferring == 0 && deferred_ms > 0) {
        sleepMs(std::exchange(deferred_ms, 0));
    }
}

EngineLogger::EngineLogger(TestSink test_sink, CommSink comm_sink)
    : test_sink(std::move(test_sink)), comm_sink(std::move(comm_sink))
{}

void EngineLogger::setPauseMs(int ms)
{
    pause_ms = ms;
}

void EngineLogger::pause() const
{
    // Read once because another run may change pause_ms at any time; 0 or less means no pause.
    const int ms = pause_ms;
    if (ms <= 0) {
        return;
    }
    if (deferring > 0) {
        deferred_ms += ms;
    } else {
        sleepMs(ms);
    }
}

void EngineLogger::command(const ByteList &bytes, const QString &title,
                           const QVector<LogLine> &params, bool first, bool log_view)
{
    const qint64 now_us = FunBase::nowMicros();
    const QString now = FunBase::getTimeStr(now_us);
    // A hidden command still writes its entry when it is the first, so that its clear flag empties
    // the pane.
    if (log_view || first) {
        TestLogEntry entry;
        entry.kind = TestLogEntry::Kind::Command;
        entry.time = now;
        entry.title = title;
        entry.lines = params;
        entry.clear = first;
        entry.log_view = log_view;
        test_sink(entry);
        pause();
    }
    // Each entry written gets its own pause, so a shown command with bytes pauses twice.
    if (!bytes.empty()) {
        CommLogEntry entry;
        entry.kind = CommLogEntry::Kind::Sent;
        entry.time = now;
        entry.time_us = now_us;
        entry.bytes = bytes;
        entry.clear = first;
        comm_sink(entry);
        pause();
    }
}

void EngineLogger::received(const ByteList &bytes)
{
    CommLogEntry entry;
    entry.kind = CommLogEntry::Kind::Received;
    entry.time_us = FunBase::nowMicros();
    entry.time = FunBase::getTimeStr(entry.time_us);
    entry.bytes = bytes;
    comm_sink(entry);
    pause();
}

void EngineLogger::result(int code, const QVector<LogLine> &lines, const QString &cmd_name,
                          bool log_view)
{
    TestLogEntry entry;
    entry.kind = TestLogEntry::Kind::Result;
    entry.code = code;
    entry.lines = lines;
    entry.title = cmd_name;
    entry.log_view = log_view;
    test_sink(entry);
    pause();
}

void EngineLogger::note(const LogLine &line)
{
    TestLogEntry entry;
    entry.kind = TestLogEntry::Kind::Note;
    entry.time = FunBase::getNowTimeStr();
    entry.lines = {line};
    test_sink(entry);
    pause();
}

void EngineLogger::refused(const QString &cmd_name, bool log_view)
{
    constexpr std::int32_t RED = 200 << 16;
    note({LogSpan{cmd_name + QStringLiteral(": "), RED, nullptr},
          LogSpan{QString(), RED, view_str::ENGINE_CMD_REFUSED_STR}});
    result(CMD_SEND_FAIL, {}, cmd_name, log_view);
}

void EngineLogger::boardLost()
{
    note({LogSpan{QString(), 200 << 16, view_str::DEV_LOSE_STR}});
}

void EngineLogger::clearBoth()
{
    TestLogEntry test;
    test.kind = TestLogEntry::Kind::Clear;
    test.clear = true;
    test_sink(test);
    pause();
    CommLogEntry comm;
    comm.kind = CommLogEntry::Kind::Clear;
    comm.clear = true;
    comm_sink(comm);
    pause();
}

LogLine EngineLogger::line(const QString &text, int r, int g, int b)
{
    // Packs the components as 0xRRGGBB; for example 0, 0, 205 gives 205.
    return {LogSpan{text, (r << 16) | (g << 8) | b, nullptr}};
}
