#pragma once

#include "EngineSettings.h"
#include "RunContext.h"
#include "TestExchange.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

class EngineLogger;

// The board's own 2.4G tests (carrier, hop, transmit, receive with its count-down) on one
// board. Each exchange returns true when the matching reply arrived (false, quietly, once the
// run was stopped); what it did to the board and a failure go into the test's record. A test
// whose command cannot carry one of the settings sends nothing at all.
class Rf24gRun
{
public:
    // Read timeout of each poll for the end report of a counted transmission.
    static constexpr int END_POLL_MS = 100;
    // Pause between two passes of the receive count-down.
    static constexpr int RX_WAIT_STEP_MS = 100;
    // The hop test always covers the whole band, hopping without pause, for 1000 packets.
    static constexpr int HOP_MIN_CHANNEL = 0;
    static constexpr int HOP_MAX_CHANNEL = 78;
    static constexpr int HOP_TIME = 0;
    static constexpr int HOP_COUNT = 1000;
    static constexpr char NO_TARGET_TEXT[] = "N/A";

    // The flags a run shares with the controlling thread.
    struct Flags
    {
        // The stop question is open: the receive count-down pauses.
        std::atomic<bool> stop_ask{false};
        // A counted transmission waits for its end report.
        std::atomic<bool> tx_wait_flag{false};
        // The receive count-down may go on.
        std::atomic<bool> rx_wait_flag{false};
    };
    // The count-down: seconds remaining of total; -1 clears it.
    using CountDown = std::function<void(int remaining, int total)>;

    Rf24gRun(TestExchange &exchanger, EngineLogger &log, Flags &flags, CountDown count_down);

    // The sequence of the settings' mode. True when the test is over; false when the board was
    // left sending (carrier, hop, transmission without end) until a stop.
    bool runTest(const RunContext &ctx, const Rf24gSettings &s, double time_scale);
    // rx: the end of a receive test, whose reply carries the received count.
    bool setEnd(const RunContext &ctx, const Rf24gSettings &s, bool rx = false);

    // count / target x 100 as RxPercent rounds and writes it ("100.9", "33.333", "0");
    // NO_TARGET_TEXT for a target of 0 or less.
    static QString percentText(int count, int target);

private:
    enum class CountDownEnd
    {
        RanOut,
        Stopped,
        Lost,
    };

    // The name of the mode's test command when it cannot carry one of the settings.
    static std::optional<QString> refusedCommand(const Rf24gSettings &s);
    bool txTest(const RunContext &ctx, const Rf24gSettings &s);
    bool rxTest(const RunContext &ctx, const Rf24gSettings &s, double time_scale);
    // The count-down has run out: the end command with the count, unless a stop took the test.
    void endReceive(const RunContext &ctx, const Rf24gSettings &s);
    CountDownEnd setRxWait(const RunContext &ctx, const Rf24gSettings &s, double time_scale);
    // Waits tx_wait seconds for the end report of the counted transmission.
    bool waitEnd(const RunContext &ctx, const Rf24gSettings &s);

    bool setStart(const RunContext &ctx, const Rf24gSettings &s);
    bool setCarrier(const RunContext &ctx, const Rf24gSettings &s);
    bool setHop(const RunContext &ctx, const Rf24gSettings &s);
    bool setTx(const RunContext &ctx, const Rf24gSettings &s);
    bool setRx(const RunContext &ctx, const Rf24gSettings &s);

    // One exchange of a command (nothing sent for one that did not build: CMD_SEND_FAIL);
    // check judges the reply (default: checkAndGetReportResult against the command); the
    // result line is logged by log_result under the lock. board_after: what the board does
    // once it took the command.
    std::optional<int>
    commandExchange(const RunContext &ctx, const std::pair<bool, ByteList> &command,
                    const QString &title, const QVector<LogLine> &params, bool first, bool log_view,
                    const TestExchange::LogResult &log_result, RunResult::BoardState board_after,
                    const TestExchange::Check &check = TestExchange::Check());
    // commandExchange of a test step whose result line is the code alone.
    bool stepExchange(const RunContext &ctx, const std::pair<bool, ByteList> &command,
                      const QString &title, const QVector<LogLine> &params);
    static bool showCommandLines(const Rf24gSettings &s);
    static QVector<LogLine> rxResultLines(int count, int target);

    TestExchange &exchanger;
    EngineLogger &log;
    Flags &flags;
    const CountDown count_down;
};
