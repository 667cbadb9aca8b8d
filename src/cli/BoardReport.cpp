/*
 * Folds each record into the board's counts and flags as it arrives, and keeps the last record.
 * The board's outcome gives failure precedence over stopping.
 */
#include "BoardReport.h"

void BoardReport::add(const ResultRecord &record, bool stored, bool list_runs)
{
    const RunResult &run = record.run;
    ++runs;
    completed += run.outcome == RunResult::Outcome::Completed ? 1 : 0;
    stopped = stopped || run.outcome == RunResult::Outcome::Stopped;
    // Only the first failed run sets the step and reason; later failures leave them as they are.
    if (run.outcome == RunResult::Outcome::Failed && !failed) {
        failed = true;
        failed_step = run.failed_step;
        failed_reason = run.reason;
    }
    verdict_failed = verdict_failed || record.verdict.kind == Verdict::Kind::Fail;
    last = record;
    if (list_runs) {
        record_ids << run.record_id;
    }
    // A refused record is kept whole only when runs are listed.
    if (list_runs && !stored) {
        unstored.insert(run.record_id, record);
    }
}

RunResult::Outcome BoardReport::outcome() const
{
    if (runs == 0 || failed) {
        return RunResult::Outcome::Failed;
    }
    return stopped ? RunResult::Outcome::Stopped : RunResult::Outcome::Completed;
}
