#pragma once

#include "ResultRecord.h"
#include "Verdict.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Which stored records to list, and in which order; an unset part lets every record through.
struct RecordFilter
{
    // A text column that the filter matches by a part of its text, in any case.
    struct TextColumn
    {
        const char *column;
        QString RecordFilter::*part;
    };
    // The text columns a filter can match; adding one here is all a new filter field needs.
    static const QVector<TextColumn> &textColumns();

    QDateTime from; // start time at or after
    QDateTime to;   // start time before
    QString mac;    // part of the MAC, any case
    std::optional<Verdict::Kind> verdict;
    // A stored column (RecordFields::names()); any other name orders by start_time. Ties keep
    // the order the records were stored in.
    QString order_by = QStringLiteral("start_time");
    bool descending = false;
    // One record per board (boardKey): its latest among those the other parts let through,
    // shown when it has the verdict asked for.
    bool latest_per_board = false;

    // The column the records are ordered by: order_by when it is a stored column.
    QString orderColumn() const;
    // Whether the filter lets the record through, as the database's query does (for one per
    // board: whether it would be its board's record).
    bool matches(const ResultRecord &record) const;
};
