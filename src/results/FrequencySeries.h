#pragma once

#include "ResultRecord.h"

#include <QPointF>
#include <QString>
#include <QVector>

// The measured values of records against their frequency, as chart lines: one line per
// board (MAC) and test mode, and a new line each time a frequency comes again for that board
// and mode (the next sweep), so every line is one pass over the band. Records without a
// measured value (transmit, carrier, hop) or without a frequency are left out.
class FrequencySeries
{
public:
    struct Line
    {
        QString mac;
        QString mode_name;
        RunResult::Family family = RunResult::Family::Bluetooth;
        // 1 for the first pass of this board and mode, 2 for the next, ...
        int pass = 1;
        // (frequency in MHz, value), in rising frequency.
        QVector<QPointF> points;
    };

    // records in the order they were made (the store's order).
    static QVector<Line> lines(const QVector<ResultRecord> &records);
};
