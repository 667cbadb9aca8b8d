/*
 * Formats a board's results for the console as text lines and as JSON fragments. channelLine
 * describes one run; toLine describes a board by its last run and its run counts. The caller joins
 * jsonBoardHead and jsonRun pieces into one board object with a runs array. measuredParts lists
 * the measured values present in a fixed order, then the verdict with its detail when asked.
 */
#include "CliReport.h"

#include "RecordSchema.h"
#include "rf_test/RxPercent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// "rx_count=..., ..., verdict=..." of one run: its measured values and its verdict.
QStringList measuredParts(const ResultRecord &record, bool with_verdict)
{
    const RunResult &run = record.run;
    QStringList parts;
    // Absent values are skipped, so a run that measured only a count gives, for example, just
    // "rx_count=950".
    auto add = [&parts](const char *name, const std::optional<int> &value) {
        if (value) {
            parts << QString("%1=%2").arg(QLatin1String(name)).arg(*value);
        }
    };
    add("rx_count", run.rx_count);
    add("rssi_dbm", run.rssi_dbm);
    add("rx_target", run.rx_target);
    if (run.rx_percent) {
        parts << "rx_percent=" + RxPercent::text(*run.rx_percent);
    }
    add("tx_packets", run.tx_packets);
    if (run.tx_end_report) {
        parts << QString("tx_end_report=%1").arg(*run.tx_end_report ? "yes" : "no");
    }
    if (with_verdict) {
        QString text = "verdict=" + Verdict::kindName(record.verdict.kind);
        if (!record.verdict.detail.isEmpty()) {
            text += QString(" (%1)").arg(record.verdict.detail);
        }
        parts << text;
    }
    return parts;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

namespace CliReport {

QString channelLine(const ResultRecord &record, bool with_verdict)
{
    const RunResult &run = record.run;
    const QString where =
        run.channel
            ? QString("channel %1 (%2 MHz)").arg(*run.channel).arg(run.frequency_mhz.value_or(0))
            : QString("whole band");
    QStringList parts{QString("  %1: %2").arg(where, RecordSchema::outcomeName(run.outcome))};
    parts << measuredParts(record, with_verdict);
    // The failed step and reason are added only to runs whose outcome is Failed.
    if (run.outcome == RunResult::Outcome::Failed) {
        parts << QString("failed at %1: %2").arg(run.failed_step, run.reason);
    }
    return parts.join(", ");
}

QString toLine(const BoardReport &board, bool with_verdict)
{
    QStringList parts;
    QString head =
        QString("%1: %2").arg(board.device_path, RecordSchema::outcomeName(board.outcome()));
    if (board.last) {
        head += ' ' + board.last->run.mode_name;
    }
    parts << head << QString("%1/%2 runs completed").arg(board.completed).arg(board.runs);
    // Without a last run there is nothing measured to add, so only the head and the run count are
    // printed.
    if (!board.last) {
        return parts.join(", ");
    }
    parts << measuredParts(*board.last, with_verdict);
    if (board.failed) {
        parts << QString("failed at %1: %2").arg(board.failed_step, board.failed_reason);
    }
    return parts.join(", ");
}

QString jsonBoardHead(const BoardReport &board)
{
    QString head = compact(QJsonObject{
        {"device_path", board.device_path},
        {"outcome", RecordSchema::outcomeName(board.outcome())},
    });
    // Compact JSON ends with '}', so {"device_path":"x","outcome":"y"} becomes
    // {"device_path":"x","outcome":"y","runs":[ . The caller must append the runs and then "]}".
    head.chop(1); // the closing brace: the runs follow
    return head + QStringLiteral(",\"runs\":[");
}

QString jsonRun(const ResultRecord &record)
{
    return compact(RecordSchema::toJson(record));
}

} // namespace CliReport
