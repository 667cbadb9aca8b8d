#pragma once

class RunRecord;
class TestRunToken;

// What a run's sequence works with: its stop flags and its result record.
struct RunContext
{
    const TestRunToken &run;
    RunRecord &record;
};
