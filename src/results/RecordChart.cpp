#include "RecordChart.h"

#include "RecordFields.h"
#include "ResultStore.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {

// The lowest and the highest point of one run of records, kept in record order.
struct Bucket
{
    QPointF low;
    QPointF high;
    bool empty = true;

    void add(const QPointF &point)
    {
        if (empty || point.y() < low.y()) {
            low = point;
        }
        if (empty || point.y() > high.y()) {
            high = point;
        }
        empty = false;
    }

    void flushTo(QVector<QPointF> &points)
    {
        if (empty) {
            return;
        }
        points << (low.x() <= high.x() ? low : high);
        if (low != high) {
            points << (low.x() <= high.x() ? high : low);
        }
        empty = true;
    }
};

// What a chart needs of a run from a query whose first columns are family, mode, rx_count and
// rx_percent.
RunResult runOf(const QSqlQuery &query)
{
    RunResult run;
    run.family = RunResult::Family(query.value(0).toInt());
    run.mode = query.value(1).toInt();
    if (!query.isNull(2)) {
        run.rx_count = query.value(2).toInt();
    }
    if (!query.isNull(3)) {
        run.rx_percent = query.value(3).toDouble();
    }
    return run;
}

} // namespace

RecordChart RecordChart::read(const ResultStore &store, const RecordFilter &filter)
{
    // One pass keeps each record's measured value (a few bytes a record); the buckets are
    // cut once the number of records is known.
    struct Value
    {
        int number;
        double value;
        bool bt;
    };
    std::vector<Value> values;
    RecordChart chart;
    const bool read =
        store.forEachRow(filter,
                         {QStringLiteral("family"), QStringLiteral("mode"),
                          QStringLiteral("rx_count"), QStringLiteral("rx_percent")},
                         [&](const QSqlQuery &query) {
                             const RunResult run = runOf(query);
                             ++chart.records;
                             if (const auto value = RecordFields::measuredValue(run)) {
                                 values.push_back({chart.records, *value,
                                                   run.family == RunResult::Family::Bluetooth});
                             }
                             return true;
                         });
    if (!read) {
        return {};
    }
    const int per_bucket = std::max(1, (chart.records + kBuckets - 1) / kBuckets);
    Bucket bt;
    Bucket rf24g;
    int bucket = 0;
    for (const Value &v : values) {
        if ((v.number - 1) / per_bucket != bucket) {
            bt.flushTo(chart.bt_counts);
            rf24g.flushTo(chart.rf24g_percents);
            bucket = (v.number - 1) / per_bucket;
        }
        (v.bt ? bt : rf24g).add(QPointF(v.number, v.value));
    }
    bt.flushTo(chart.bt_counts);
    rf24g.flushTo(chart.rf24g_percents);

    // The latest records, read from the end rather than skipped to, only what the lines need.
    RecordFilter latest_first = filter;
    latest_first.descending = !filter.descending;
    QVector<ResultRecord> latest;
    store.forEachRow(latest_first,
                     {QStringLiteral("family"), QStringLiteral("mode"), QStringLiteral("rx_count"),
                      QStringLiteral("rx_percent"), QStringLiteral("mac"),
                      QStringLiteral("mode_name"), QStringLiteral("frequency_mhz")},
                     [&](const QSqlQuery &query) {
                         ResultRecord r;
                         r.run = runOf(query);
                         r.run.mac = query.value(4).toString();
                         r.run.mode_name = query.value(5).toString();
                         if (!query.isNull(6)) {
                             r.run.frequency_mhz = query.value(6).toInt();
                         }
                         latest << r;
                         return latest.size() < kFrequencyRecords;
                     });
    std::reverse(latest.begin(), latest.end());
    chart.lines = FrequencySeries::lines(latest);
    if (chart.lines.size() > kMaxLines) {
        chart.lines.remove(0, chart.lines.size() - kMaxLines);
    }
    return chart;
}
