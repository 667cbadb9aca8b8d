#include "YieldSummary.h"

namespace {

bool passes(const ResultRecord &record)
{
    return record.run.outcome == RunResult::Outcome::Completed &&
           record.verdict.kind != Verdict::Kind::Fail;
}

QString testKey(const RunResult &run)
{
    return run.mode_name + QLatin1Char('\n') + (run.channel ? QString::number(*run.channel) : "");
}

double percent(int part, int whole)
{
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

void YieldSummary::add(const ResultRecord &record)
{
    const QDateTime local = record.run.start_time.toLocalTime();
    const QString when = period == Period::Day ? local.toString(QStringLiteral("yyyy-MM-dd"))
                                               : local.toString(QStringLiteral("yyyy-MM-dd HH:00"));
    Board &board = groups[{record.product, record.station, when}][boardKey(record)];
    const QString test = testKey(record.run);
    const bool passed = passes(record);
    const auto known = board.find(test);
    if (known == board.end()) {
        board.insert(test, Test{passed, passed});
    } else {
        known->latest_passed = passed;
    }
}

QVector<YieldSummary::Row> YieldSummary::rows() const
{
    QVector<Row> out;
    for (const auto &[key, group] : groups) {
        Row row;
        std::tie(row.product, row.station, row.period) = key;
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
