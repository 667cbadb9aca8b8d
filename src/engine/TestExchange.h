#pragma once

#include "EngineLog.h"
#include "TestRunToken.h"
#include "fun/ByteList.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>

class HidDeviceControl;
class EngineLogger;
struct RunContext;

// What one command exchange sends and how its sent line appears in the logs.
struct ExchangeRequest
{
    ByteList frame;          // what goes to the board
    ByteList log_bytes;      // what the communication log shows as sent
    QString title;           // test log title, e.g. "[Reset Command]"
    QVector<LogLine> params; // test log parameter lines
    bool first = false;      // the first command of a test: both logs are emptied first
    bool log_view = true;
    // Told under the lock what became of the board: true once the frame went out; false when
    // the device failed, at the send or while the reply was awaited (the board is gone).
    std::function<void(bool reached)> on_board;
};

// A reply judged by the caller: whether it matched, and the bytes the communication log shows
// as received (written whenever a report came, also when empty).
struct ReplyCheck
{
    bool ok = false;
    ByteList shown;
};

// The command exchanges of the test runs. Every exchange holds the channel's exchange lock from
// building the command to logging its result, so exchanges of the controlling thread and of a
// run's thread never interleave on the channel or in the logs, and command objects that both
// use are touched by one thread at a time. The logger's pauses after the entries come once the
// lock is released, so another thread's exchange (a stop) waits only for the board. Any thread.
class TestExchange
{
public:
    // Reply wait of one exchange.
    static constexpr int CMD_RPT_TIMEOUT_MS = 100;
    // Longest single read of waitReport, so a stop or a closing window is seen in time.
    static constexpr int WAIT_SLICE_MS = 100;

    using Prepare = std::function<std::optional<ExchangeRequest>()>;
    using Check = std::function<ReplyCheck(const ByteList &report)>;
    using LogResult = std::function<void(int code)>;

    TestExchange(HidDeviceControl &channel, EngineLogger &log);

    // Under the lock: nothing at all when run was stopped (returns nothing: the run ends
    // quietly). Otherwise prepare() builds the request (nothing built: CMD_SEND_FAIL, nothing
    // sent or logged); send; log the command; CMD_SEND_FAIL when the send failed; read with
    // timeout_ms: CMD_TIMEOUT_NO_RPT without a report; else check(report), its shown bytes
    // logged, CMD_OK or CMD_RPT_FAIL. Then log_result(code), still under the lock; the log
    // pauses follow after it.
    std::optional<int> exchange(const TestRunToken &run, const Prepare &prepare, const Check &check,
                                const LogResult &log_result, int timeout_ms = CMD_RPT_TIMEOUT_MS);

    // How a wait on the board ended.
    enum class WaitEnd
    {
        Elapsed,
        Stopped, // the run was stopped, the wait's flag cleared, or the device closed on purpose
        Lost,    // the device failed: the board is gone
    };
    struct BoardReport
    {
        std::optional<ByteList> report;
        WaitEnd end = WaitEnd::Elapsed; // without a report: why the wait ended
    };
    // Between two looks for a lost board while a wait has no report to wait for.
    static constexpr int LOSS_CHECK_MS = 100;

    // Waits ms on the board, taking any report it sends: false when the device failed or was
    // closed meanwhile (a read ends early only then).
    bool idleOnBoard(int ms);
    // Waits ms (negative: without end) while the board works on its own, looking every
    // LOSS_CHECK_MS whether it is still there; a stop ends the wait at once.
    WaitEnd watchBoard(const TestRunToken &run, int ms);

    // Runs fn under the exchange lock (a log line that must follow every exchange so far).
    void underLock(const std::function<void()> &fn);
    // As underLock, unless run was stopped by then: false, fn not run. What a run logs outside
    // an exchange goes through it, so nothing of a stopped run follows the stop's lines.
    bool underLockUnlessStopped(const TestRunToken &run, const std::function<void()> &fn);

    HidDeviceControl &device() { return channel; }

    // The end of a wait that is the last step of a test, under the lock unless the run was
    // stopped: the test's end is claimed for the run (nothing more when a stop took it); a board
    // lost during the wait is noted and recorded as lost at step; otherwise judge(report) logs
    // and records what came (nothing: the time ran out).
    void endOfTest(const RunContext &ctx, const BoardReport &got, const QString &step,
                   const std::function<void(const std::optional<ByteList> &report)> &judge);

    // Waits up to wait_ms for a report the board sends by itself, without the lock (another
    // thread's exchange may go between the slices). No report when the time ran out, the run
    // was stopped, keep_waiting (if given) turned false, or the device failed or was closed.
    BoardReport waitReport(const TestRunToken &run, int wait_ms,
                           const std::atomic<bool> *keep_waiting = nullptr);

private:
    int sendAndCheck(const Prepare &prepare, const Check &check, int timeout_ms);
    // A read that ended early: lost, unless the device was closed on purpose.
    WaitEnd earlyEnd() const;

    HidDeviceControl &channel;
    EngineLogger &log;
};
