#pragma once

#include "ResultRecord.h"
#include "StationContext.h"
#include "TestLimits.h"

class ResultStore;

// The end of a run on the command line: judge the result against the limits and commit it at
// once, before the next run starts, so that a killed process loses at most the run in
// progress.
class ResultRecorder
{
public:
    struct Recorded
    {
        // Judged and stamped, with its record_id, whether stored or not.
        ResultRecord record;
        bool stored = false;
        QString error; // why the store refused it
    };

    // queue_upload: a line database is configured, so stored records wait in its queue; every
    // record is stamped with the station context.
    ResultRecorder(ResultStore &store, const TestLimits &limits, const StationContext &context,
                   bool queue_upload);

    Recorded record(const RunResult &run);

private:
    ResultStore &store;
    const TestLimits limits;
    const StationContext context;
    const bool queue_upload;
};
