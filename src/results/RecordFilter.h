#pragma once

#include "Verdict.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Which stored records to list; an unset part lets every record through.
struct RecordFilter
{
    QDateTime from; // start time at or after
    QDateTime to;   // start time before
    QString mac;    // part of the MAC, any case
    std::optional<Verdict::Kind> verdict;
};
