#include "RecordChart.h"

#include "RecordFields.h"
#include "ResultStore.h"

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
RunResult runOf(const StoredRowReader::Row &row)
{
    RunResult run;
    run.family = RunResult::Family(row.integer(0));
    run.mode = int(row.integer(1));
    if (!row.isNull(2)) {
        run.rx_count = int(row.integer(2));
    }
    if (!row.isNull(3)) {
        run.rx_percent = row.real(3);
    }
    return run;
}

// The measured value of such a row, without the rest of a run.
std::optional<double> measuredOf(const StoredRowReader::Row &row)
{
    return RecordFields::measuredValue(
        RunResult::Family(row.integer(0)), int(row.integer(1)),
        row.isNull(2) ? std::nullopt : std::optional<int>(int(row.integer(2))),
        row.isNull(3) ? std::nullopt : std::optional<double>(row.real(3)));
}

QString textOf(const StoredRowReader::Row &row, int column)
{
    const std::string_view text = row.text(column);
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace

RecordChart RecordChart::read(const ResultStore &store, const RecordFilter &filter)
{
    // One pass keeps each record's measured value (a few bytes a record); the buckets are
    // cut once the number of records is known.
    std::vector<Value> values;
    int records = 0;
    const bool read = store.forEachRow(
        filter,
        {QStringLiteral("family"), QStringLiteral("mode"), QStringLiteral("rx_count"),
         QStringLiteral("rx_percent")},
        [&](const StoredRowReader::Row &row) {
            ++records;
            if (const auto value = measuredOf(row)) {
                values.push_back(
                    {records, *value, row.integer(0) == int(RunResult::Family::Bluetooth)});
            }
            return true;
        });
    if (!read) {
        return {};
    }

    // The latest records, read from the end rather than skipped to, only what the lines need.
    RecordFilter latest_first = filter;
    latest_first.descending = !filter.descending;
    QVector<ResultRecord> latest;
    store.forEachRow(latest_first,
                     {QStringLiteral("family"), QStringLiteral("mode"), QStringLiteral("rx_count"),
                      QStringLiteral("rx_percent"), QStringLiteral("mac"),
                      QStringLiteral("mode_name"), QStringLiteral("frequency_mhz")},
                     [&](const StoredRowReader::Row &row) {
                         ResultRecord r;
                         r.run = runOf(row);
                         r.run.mac = textOf(row, 4);
                         r.run.mode_name = textOf(row, 5);
                         if (!row.isNull(6)) {
                             r.run.frequency_mhz = int(row.integer(6));
                         }
                         latest << r;
                         return latest.size() < kFrequencyRecords;
                     });
    std::reverse(latest.begin(), latest.end());
    return make(records, values, latest);
}

RecordChart RecordChart::make(int records, const std::vector<Value> &values,
                              const QVector<ResultRecord> &latest)
{
    RecordChart chart;
    chart.records = records;
    const int per_bucket = std::max(1, (records + kBuckets - 1) / kBuckets);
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
    chart.lines = FrequencySeries::lines(latest);
    if (chart.lines.size() > kMaxLines) {
        chart.lines.remove(0, chart.lines.size() - kMaxLines);
    }
    return chart;
}
