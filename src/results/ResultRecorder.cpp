#include "ResultRecorder.h"

#include "ResultStore.h"

ResultRecorder::ResultRecorder(ResultStore &store, const TestLimits &limits, bool queue_upload)
    : store(store), limits(limits), queue_upload(queue_upload)
{}

ResultRecorder::Recorded ResultRecorder::record(const RunResult &run)
{
    Recorded out;
    out.record.run = run;
    out.record.verdict = limits.judge(run);
    out.stored = store.append(out.record, queue_upload);
    if (!out.stored) {
        out.error = store.lastError();
    }
    return out;
}
