#pragma once

class RunRecord;
class TestRunToken;

// What a run's sequence works with: its stop flags and its result record.
struct RunContext
{
    const TestRunToken &run;
    RunRecord &record;
    // The run's first command clears both logs (false for the later channels of a sweep, so
    // the log shows every channel).
    bool clear_logs = true;
};
