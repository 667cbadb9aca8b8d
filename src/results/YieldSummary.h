#pragma once

#include "LocalOffsets.h"
#include "ResultRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <tuple>
#include <vector>

// The yield of boards per product, station and day (or hour), from records fed oldest first.
//
// A board is its MAC with its serial number (a record without a MAC is a board of its own); a
// test is the record's mode and channel. A record passes when its run completed and its
// verdict is not "fail". A board passes first time when the first record of each of its tests
// passes, and passes in the end when the latest record of each of its tests passes. The
// period is the record's start in local time; a board counts in every group it has records in.
class YieldSummary
{
public:
    enum class Period
    {
        Day,
        Hour,
    };

    struct Row
    {
        QString product;
        QString station;
        QString period; // "2026-03-02" or "2026-03-02 17:00"
        int tested = 0;
        int passed = 0; // in the end
        int failed = 0; // in the end
        int first_pass = 0;
        // Percentages of tested; 0 when nothing was tested.
        double firstPassYield() const;
        double finalYield() const;
    };

    explicit YieldSummary(Period period);
    // The stored columns (RecordFields names) that add() looks at.
    static const QStringList &columns();
    void add(const ResultRecord &record);
    // Ordered by product, station and period.
    QVector<Row> rows() const;

private:
    struct Test
    {
        QString key;
        bool first_passed = true;
        bool latest_passed = true;
    };
    // A board's tests, in the order first seen (a board has few: a plain list is quickest).
    using Board = std::vector<Test>;
    using Group = QHash<QString, Board>; // by board
    // Product, station and the period's local start as milliseconds since 1970 (local time
    // read as UTC).
    using GroupKey = std::tuple<QString, QString, qint64>;

    Period period;
    LocalOffsets offsets;
    std::map<GroupKey, Group> groups;
};
