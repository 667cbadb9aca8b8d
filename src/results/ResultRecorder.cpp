/*
 * Judges a finished run against the limits, stamps it with the station context and stores it at
 * once, returning the store's error when it refuses the record.
 */
#include "ResultRecorder.h"

#include "ResultStore.h"

ResultRecorder::ResultRecorder(ResultStore &store, const TestLimits &limits,
                               const StationContext &context, bool queue_upload)
    : store(store), limits(limits), context(context), queue_upload(queue_upload)
{}

ResultRecorder::Recorded ResultRecorder::record(const RunResult &run)
{
    Recorded out;
    out.record.run = run;
    out.record.verdict = limits.judge(run);
    context.stamp(out.record, limits);
    // append fills in an empty record_id and station in out.record even when storing fails.
    out.stored = store.append(out.record, queue_upload);
    if (!out.stored) {
        out.error = store.lastError();
    }
    return out;
}
