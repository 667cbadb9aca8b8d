#pragma once

#include "EngineSettings.h"
#include "TestRunToken.h"
#include "rf_test/RunResult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

struct DeviceVersionDatas;

// The result of one test while it is made: the run's thread and the controlling thread (a stop)
// both write into it. Whoever claims its end first (the run finishing the test, or a stop) logs
// its last lines and hands it on; the others leave it alone. Thread-safe.
class RunRecord
{
public:
    // Starts the record of a run with these settings on the board path (info may be empty).
    RunRecord(const EngineSettings &settings, const QByteArray &path,
              const DeviceVersionDatas &info);

    // Changes the record under its lock.
    void update(const std::function<void(RunResult &)> &change);
    // The first failure of the run: the step (command name) and its result code.
    void fail(const QString &step, int code);
    void fail(const QString &step, const QString &reason);
    // The board was found gone during step: the run failed and nothing can end its test.
    void lost(const QString &step);
    // The run was stopped by the user (unless it failed before).
    void stopped();
    bool failed();

    // A command's frame reached the board, or the board is gone (the device failed at the
    // send or while the reply was awaited); after: what the board does once it took the
    // command, nothing when the command changes no test (a setting, a read).
    void sent(bool reached, std::optional<RunResult::BoardState> after);
    // The wait for a counted transmission's end report is over: the report came (reported),
    // telling the packets sent, or it did not.
    void transmissionEnded(bool reported, int packets);
    // Whether any frame of this test reached the board.
    bool touched();
    RunResult::BoardState boardState();

    // True when by holds the right to finish the test: it claimed it now or before.
    bool claimEnd(const TestRunToken &by);
    bool endOwnedBy(const TestRunToken &by);

    // The end time is set; the record as it stands.
    RunResult finish();

    // Plain words for a result code.
    static QString reasonText(int code);
    static constexpr char LOST_REASON[] = "Board lost";
    static constexpr char REFUSED_REASON[] = "Parameter out of range";

private:
    std::mutex mutex;
    RunResult result;
    bool reached_board = false;
    std::optional<TestRunToken> end_owner;
};
