/*
 * Groups result records by product, station and a local-time period, then by board, and keeps for
 * each board one entry per test saying whether its first and its latest record passed. add() needs
 * records oldest first, because the first record of a test fixes first_passed and later ones only
 * overwrite latest_passed. rows() turns each group into board counts.
 */
#include "YieldSummary.h"

#include <algorithm>

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

bool passes(const ResultRecord &record)
{
    // Only a Fail verdict or a run that did not complete fails, so NoLimits counts as a pass.
    return record.run.outcome == RunResult::Outcome::Completed &&
           record.verdict.kind != Verdict::Kind::Fail;
}

QString testKey(const RunResult &run)
{
    // A run without a channel gets an empty suffix, so "RX\n" and "RX\n5" are different tests.
    return run.mode_name + QLatin1Char('\n') + (run.channel ? QString::number(*run.channel) : "");
}

double percent(int part, int whole)
{
    // With nothing tested this gives 0 rather than dividing by zero; 3 of 4 gives 75.0.
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

} // namespace

double YieldSummary::Row::firstPassYield() const
{
    return percent(first_pass, tested);
}

double YieldSummary::Row::finalYield() const
{
    return percent(passed, tested);
}

YieldSummary::YieldSummary(Period period) : period(period) {}

const QStringList &YieldSummary::columns()
{
    static const QStringList names{"record_id", "station",   "product", "start_time", "mac",
                                   "serial",    "mode_name", "channel", "outcome",    "verdict"};
    return names;
}

void YieldSummary::add(const ResultRecord &record)
{
    // The period from the time in milliseconds: the offsets are looked up once per quarter hour.
    const qint64 utc_ms = record.run.start_time.toMSecsSinceEpoch();
    // The offset is scaled by 1000 to milliseconds, so the key is local wall time read as UTC.
    const qint64 local_ms = utc_ms + 1000LL * offsets.atMs(utc_ms);
    const qint64 length = period == Period::Day ? kDayMs : kHourMs;
    // Floors to the period start even before 1970: with hours, -1 gives -3600000.
    const qint64 when = local_ms - ((local_ms % length) + length) % length;
    Board &board = groups[{record.product, record.station, when}][boardKey(record)];
    const QString test = testKey(record.run);
    const bool passed = passes(record);
    const auto known =
        std::find_if(board.begin(), board.end(), [&test](const Test &t) { return t.key == test; });
    if (known == board.end()) {
        board.push_back(Test{test, passed, passed});
    } else {
        // A repeated test keeps its first result, so a board that fails and then passes counts in
        // passed but not in first_pass.
        known->latest_passed = passed;
    }
}

QVector<YieldSummary::Row> YieldSummary::rows() const
{
    QVector<Row> out;
    for (const auto &[key, group] : groups) {
        Row row;
        row.product = std::get<0>(key);
        row.station = std::get<1>(key);
        row.period = QDateTime::fromMSecsSinceEpoch(std::get<2>(key), Qt::UTC)
                         .toString(period == Period::Day ? QStringLiteral("yyyy-MM-dd")
                                                         : QStringLiteral("yyyy-MM-dd HH:00"));
        for (const Board &board : group) {
            bool first = true;
            bool latest = true;
            for (const Test &test : board) {
                first = first && test.first_passed;
                latest = latest && test.latest_passed;
            }
            ++row.tested;
            row.first_pass += first ? 1 : 0;
            row.passed += latest ? 1 : 0;
        }
        row.failed = row.tested - row.passed;
        out << row;
    }
    return out;
}
