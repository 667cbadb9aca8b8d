#pragma once

#include "FrequencySeries.h"
#include "RecordFilter.h"

#include <QMetaType>
#include <QPointF>
#include <QVector>

#include <vector>

class ResultStore;

// What the results window's charts show of the records a filter lets through, cut down to
// what a chart can draw however many records there are: over the records, the measured values
// by record number (from 1, in the filter's order), where there are more than kBuckets records
// the lowest and the highest value of each of kBuckets equal runs of records, so a single bad
// board still shows; against frequency, the lines (FrequencySeries) of the last
// kFrequencyRecords records, at most kMaxLines of them, the latest.
struct RecordChart
{
    static constexpr int kBuckets = 500;
    static constexpr int kFrequencyRecords = 2000;
    static constexpr int kMaxLines = 40;

    int records = 0;
    QVector<QPointF> bt_counts;
    QVector<QPointF> rf24g_percents;
    QVector<FrequencySeries::Line> lines;

    // The measured value of the record numbered number.
    struct Value
    {
        int number;
        double value;
        bool bt; // a Bluetooth receive count, else a 2.4G receive percentage
    };

    // Reads the store on the calling thread; an empty chart when the query failed.
    static RecordChart read(const ResultStore &store, const RecordFilter &filter);
    // The chart of records records, of which values were measured (in record order), and of
    // the latest records (in the order they were made, at most kFrequencyRecords).
    static RecordChart make(int records, const std::vector<Value> &values,
                            const QVector<ResultRecord> &latest);
};

Q_DECLARE_METATYPE(RecordChart)
