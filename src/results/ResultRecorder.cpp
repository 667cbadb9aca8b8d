#include "ResultRecorder.h"

#include "ResultStore.h"

ResultRecorder::ResultRecorder(ResultStore &store, bool queue_upload)
    : store(store), queue_upload(queue_upload)
{}

std::optional<ResultRecord> ResultRecorder::record(const RunResult &run, const TestLimits &limits)
{
    ResultRecord record;
    record.run = run;
    record.verdict = limits.judge(run);
    if (!store.append(record, queue_upload)) {
        return std::nullopt;
    }
    return record;
}
