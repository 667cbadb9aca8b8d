#pragma once

#include "ResultRecord.h"
#include "TestLimits.h"

#include <optional>

class ResultStore;

// The end of every run, in the GUI, auto-open mode and the command line alike: judge the
// result against the limits and store it. Show the verdict only when a record came back: it is
// committed by then.
class ResultRecorder
{
public:
    // queue_upload: the line database is configured, so stored records wait in its queue.
    ResultRecorder(ResultStore &store, bool queue_upload);

    // The stored record (with its record_id, station and verdict), or nothing when the store
    // refused it (ResultStore::lastError).
    std::optional<ResultRecord> record(const RunResult &run, const TestLimits &limits);

private:
    ResultStore &store;
    bool queue_upload;
};
