#include "BoardReport.h"

RunResult::Outcome BoardReport::outcome() const
{
    if (runs.empty()) {
        return RunResult::Outcome::Failed;
    }
    RunResult::Outcome worst = RunResult::Outcome::Completed;
    for (const RunResult &run : runs) {
        if (run.outcome == RunResult::Outcome::Failed) {
            return run.outcome;
        }
        if (run.outcome == RunResult::Outcome::Stopped) {
            worst = run.outcome;
        }
    }
    return worst;
}
