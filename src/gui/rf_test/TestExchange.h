#pragma once

#include "fun/ByteList.h"
#include "rf_test/TestRunToken.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class HidDeviceControl;
class LogViewCtrl;

// What one command exchange sends and how its sent line appears in the logs.
struct ExchangeRequest
{
    ByteList frame;     // what goes to the board
    ByteList log_bytes; // what the communication log shows as sent
    QString title;      // test log title, e.g. "[Reset Command]"
    QStringList params; // test log parameter lines (HTML)
    bool first = false; // the first command of a test: both logs are emptied first
    bool log_view = true;
};

// A reply judged by the caller: whether it matched, and the bytes the communication log shows
// as received (written whenever a report came, also when empty).
struct ReplyCheck
{
    bool ok = false;
    ByteList shown;
};

// The command exchanges of the test controllers. Every exchange holds the channel's exchange
// lock from building the command to judging its reply, so exchanges of the GUI thread and of a
// test thread never interleave on the channel, and command objects that both use are touched
// by one thread at a time. Any thread.
class TestExchange
{
public:
    // Reply wait of one exchange.
    static constexpr int CMD_RPT_TIMEOUT_MS = 100;
    // Longest single read of waitReport, so a stop or a closing window is seen in time.
    static constexpr int WAIT_SLICE_MS = 100;

    using Prepare = std::function<std::optional<ExchangeRequest>()>;
    using Check = std::function<ReplyCheck(const ByteList &report)>;

    TestExchange(HidDeviceControl &channel, LogViewCtrl &log);

    // Under the lock: nothing at all when run was stopped (returns nothing: the run ends
    // quietly). Otherwise prepare() builds the request (nothing built: CMD_SEND_FAIL, nothing
    // sent or logged); send; log the command; CMD_SEND_FAIL when the send failed; read with
    // timeout_ms: CMD_TIMEOUT_NO_RPT without a report; else check(report), its shown bytes
    // logged, CMD_OK or CMD_RPT_FAIL. The caller logs the result line.
    std::optional<int> exchange(const TestRunToken &run, const Prepare &prepare, const Check &check,
                                int timeout_ms = CMD_RPT_TIMEOUT_MS);

    // Waits up to wait_ms for a report the board sends by itself, without the lock (another
    // thread's exchange may go between the slices). Nothing when the time ran out, the run was
    // stopped, keep_waiting (if given) turned false, or the device failed or was closed.
    std::optional<ByteList> waitReport(const TestRunToken &run, int wait_ms,
                                       const std::atomic<bool> *keep_waiting = nullptr);

private:
    HidDeviceControl &channel;
    LogViewCtrl &log;
};
