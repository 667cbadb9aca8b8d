#include "RecordChart.h"

#include "RecordFields.h"
#include "ResultStore.h"

#include <QSqlQuery>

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

} // namespace

RecordChart RecordChart::read(const ResultStore &store, const RecordFilter &filter)
{
    RecordChart chart;
    const int total = store.count(filter);
    if (total <= 0) {
        return chart;
    }
    const int per_bucket = (total + kBuckets - 1) / kBuckets;
    Bucket bt;
    Bucket rf24g;
    int number = 0;
    const bool read =
        store.forEachRow(filter,
                         {QStringLiteral("family"), QStringLiteral("mode"),
                          QStringLiteral("rx_count"), QStringLiteral("rx_percent")},
                         [&](const QSqlQuery &query) {
                             RunResult run;
                             run.family = RunResult::Family(query.value(0).toInt());
                             run.mode = query.value(1).toInt();
                             if (!query.isNull(2)) {
                                 run.rx_count = query.value(2).toInt();
                             }
                             if (!query.isNull(3)) {
                                 run.rx_percent = query.value(3).toDouble();
                             }
                             ++number;
                             if (const auto value = RecordFields::measuredValue(run)) {
                                 (run.family == RunResult::Family::Bluetooth ? bt : rf24g)
                                     .add(QPointF(number, *value));
                             }
                             if (number % per_bucket == 0) {
                                 bt.flushTo(chart.bt_counts);
                                 rf24g.flushTo(chart.rf24g_percents);
                             }
                             return true;
                         });
    if (!read) {
        return {};
    }
    bt.flushTo(chart.bt_counts);
    rf24g.flushTo(chart.rf24g_percents);
    chart.records = number;

    const int first = std::max(0, number - kFrequencyRecords);
    chart.lines = FrequencySeries::lines(store.records(filter, first, kFrequencyRecords));
    if (chart.lines.size() > kMaxLines) {
        chart.lines.remove(0, chart.lines.size() - kMaxLines);
    }
    return chart;
}
