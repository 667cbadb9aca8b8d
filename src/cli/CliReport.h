#pragma once

#include "BoardReport.h"
#include "Verdict.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <vector>

// The end-of-run summary: JSON (an array with one object per board, each holding its runs)
// or one line of text per board (and one per channel of a sweep). verdicts (by record id, empty
// without limits) add each run's verdict.
namespace CliReport {

using Verdicts = QHash<QString, Verdict>;

QJsonObject runToJson(const RunResult &run, const Verdicts &verdicts = {});
QJsonObject boardToJson(const BoardReport &board, const Verdicts &verdicts = {});
QByteArray toJson(const std::vector<BoardReport> &boards, const Verdicts &verdicts = {});

QString outcomeName(RunResult::Outcome outcome);
// "<path>: <outcome> <mode>, <completed>/<runs> runs completed[, measured values of the last
// run][, verdict=<pass|fail|no-limits>[ (<detail>)] of the last run][, failed at <step>:
// <reason>]"
QString toLine(const BoardReport &board, const Verdicts &verdicts = {});
// "  channel <c> (<MHz> MHz): <outcome>[, measured values][, verdict=...][, failed at ...]":
// the line of one run of a channel sweep, printed below its board's line.
QString channelLine(const RunResult &run, const Verdicts &verdicts = {});

} // namespace CliReport
