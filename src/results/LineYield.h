#pragma once

#include "ResultRecord.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

// What the line view shows of the line database: the yield per station and hour from the view
// line_yield_hourly, and the boards whose latest record failed, latest first.
struct LineYield
{
    struct Hour
    {
        QString station;
        QString product;
        QDateTime hour;
        int tested = 0;
        int first_pass = 0;
        int passed = 0;
        int failed = 0;
    };

    QVector<Hour> hours; // oldest first
    QVector<ResultRecord> failing;
    // Why the line database could not be read; empty when it was.
    QString error;
    QDateTime read_at;
};

Q_DECLARE_METATYPE(LineYield)
