#pragma once

#include "RunRecord.h"

#include <QString>

class TestRunToken;

// What a test's sequence works with: its stop flags and its result record.
struct RunContext
{
    const TestRunToken &run;
    RunRecord &record;
    // The run's first command clears both logs (false for the later tests of a run: the log
    // shows every channel and repetition).
    bool clear_logs = true;
    // A failed step ends the test, and this context's party finishes it (the run's sequences);
    // false where a failure is told to the caller, which decides (Read Rx Cnt).
    bool failure_ends_test = true;

    // Under the exchange lock, where the failure's result line is logged, so that no stop comes
    // in between: the test failed at step.
    void fail(const QString &step, int code) const
    {
        record.fail(step, code);
        claimOnFailure();
    }
    void fail(const QString &step, const QString &reason) const
    {
        record.fail(step, reason);
        claimOnFailure();
    }

private:
    void claimOnFailure() const
    {
        if (failure_ends_test) {
            record.claimEnd(run);
        }
    }
};
