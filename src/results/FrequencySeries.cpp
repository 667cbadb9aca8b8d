/*
 * Splits records into lines, one for each board MAC and mode name, whose points pair a frequency
 * with the measured value. When a board and mode come back to a frequency their open line already
 * has, a new line with the next pass number starts. Records with no measured value or no frequency
 * are skipped. Each line's points are then sorted by frequency, keeping the record order for equal
 * frequencies.
 */
#include "FrequencySeries.h"

#include "RecordFields.h"

#include <QHash>

#include <algorithm>

QVector<FrequencySeries::Line> FrequencySeries::lines(const QVector<ResultRecord> &records)
{
    QVector<Line> made;
    // The line being filled for each board and mode, and how many it had.
    QHash<QString, int> open_line;
    QHash<QString, int> passes;
    for (const ResultRecord &record : records) {
        const RunResult &run = record.run;
        const std::optional<double> value = RecordFields::measuredValue(run);
        // A test over the whole band has no place on the frequency axis.
        if (!value || !run.frequency_mhz) {
            continue;
        }
        const int mhz = *run.frequency_mhz;
        const QString key = run.mac + QLatin1Char('\n') + run.mode_name;
        const auto open = open_line.constFind(key);
        // Frequencies 2402, 2440 and 2402 for one board and mode give pass 1 with 2402 and 2440,
        // then pass 2 with 2402.
        const bool again = open != open_line.constEnd() &&
                           std::any_of(made[*open].points.cbegin(), made[*open].points.cend(),
                                       [mhz](const QPointF &p) { return int(p.x()) == mhz; });
        if (open == open_line.constEnd() || again) {
            Line line;
            line.mac = run.mac;
            line.mode_name = run.mode_name;
            line.family = run.family;
            line.pass = ++passes[key];
            open_line[key] = made.size();
            made.append(line);
        }
        made[open_line[key]].points.append(QPointF(mhz, *value));
    }
    for (Line &line : made) {
        std::stable_sort(line.points.begin(), line.points.end(),
                         [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    }
    return made;
}
