#pragma once

#include "rf_test/RunResult.h"

#include <QMetaType>
#include <QString>

#include <vector>

// Every run on one board, in order.
struct BoardReport
{
    QString device_path;
    std::vector<RunResult> runs;

    // The worst outcome of the runs (failed before stopped before completed); a board
    // without a run counts as failed.
    RunResult::Outcome outcome() const;
};

Q_DECLARE_METATYPE(BoardReport)
