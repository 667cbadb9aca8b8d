#pragma once

#include "BoardReport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// The end-of-run summary: JSON (an array with one object per board, each holding its runs)
// or one line of text per board.
namespace CliReport {

QJsonObject runToJson(const RunResult &run);
QJsonObject boardToJson(const BoardReport &board);
QByteArray toJson(const std::vector<BoardReport> &boards);

QString outcomeName(RunResult::Outcome outcome);
// "<path>: <outcome> <mode>, <completed>/<runs> runs completed[, measured values of the last
// run][, failed at <step>: <reason>]"
QString toLine(const BoardReport &board);

} // namespace CliReport
