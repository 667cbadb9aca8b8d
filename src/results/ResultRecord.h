#pragma once

#include "Verdict.h"
#include "rf_test/RunResult.h"

#include <QMetaType>
#include <QString>

// One stored result: the run, its verdict, and the station context that tested and judged the
// board, so that a record can always be traced to who tested it, where, and against what.
struct ResultRecord
{
    RunResult run;
    Verdict verdict;
    // The computer that tested the board (its host name unless the station is named).
    QString station;
    QString operator_id;
    QString product;
    QString work_order;
    // The board's serial number as scanned or typed before its test; empty when not given.
    QString serial;
    // The product profile that set the test; empty when none was chosen.
    QString profile;
    // SHA-256 of the limits that judged the run (LimitsFile::hash).
    QString limits_hash;
    QString tool_version;
    // The same board (MAC, and serial when given) already had a record of the same test
    // (mode and channel) in the store when this one was stored.
    bool retest = false;
};

// The board a record is of: its MAC with its serial number; a record without a MAC is a board
// of its own.
inline QString boardKey(const ResultRecord &record)
{
    if (record.run.mac.isEmpty()) {
        return QStringLiteral("record:") + record.run.record_id;
    }
    return record.run.mac + QLatin1Char('\n') + record.serial;
}

Q_DECLARE_METATYPE(ResultRecord)
