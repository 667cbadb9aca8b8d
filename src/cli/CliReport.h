#pragma once

#include "BoardReport.h"

#include <QString>

// The end-of-run summary: one line of text per board (and one per channel of a sweep), or the
// --json array with one object per board ("device_path", "outcome", "runs": its records in the
// record schema), written a line at a time so that no run's record has to be held for it.
namespace CliReport {

// "<path>: <outcome> <mode>, <completed>/<runs> runs completed[, measured values of the last
// run][, verdict=<pass|fail|no-limits>[ (<detail>)] of the last run][, failed at <step>:
// <reason>]"
QString toLine(const BoardReport &board, bool with_verdict);
// "  channel <c> (<MHz> MHz): <outcome>[, measured values][, verdict=...][, failed at ...]":
// the line of one run of a channel sweep, printed below its board's line.
QString channelLine(const ResultRecord &record, bool with_verdict);

// The --json summary's line that opens a board's object, up to the start of its "runs" array.
QString jsonBoardHead(const BoardReport &board);
// A record as one line of the "runs" array.
QString jsonRun(const ResultRecord &record);

} // namespace CliReport
