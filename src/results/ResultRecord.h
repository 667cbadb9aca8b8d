#pragma once

#include "Verdict.h"
#include "rf_test/RunResult.h"

#include <QMetaType>
#include <QString>

// One stored result: the run, its verdict and the station (computer) that tested the board.
struct ResultRecord
{
    RunResult run;
    Verdict verdict;
    QString station;
};

Q_DECLARE_METATYPE(ResultRecord)
