#include "CliReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

template <typename T> QJsonValue optionalValue(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(Qt::ISODateWithMs) : QString();
}

} // namespace

namespace CliReport {

QString outcomeName(RunResult::Outcome outcome)
{
    switch (outcome) {
    case RunResult::Outcome::Completed:
        return QStringLiteral("completed");
    case RunResult::Outcome::Stopped:
        return QStringLiteral("stopped");
    case RunResult::Outcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QJsonObject runToJson(const RunResult &run, const Verdicts &verdicts)
{
    QJsonObject object{
        {"record_id", run.record_id},
        {"start_time", timeText(run.start_time)},
        {"end_time", timeText(run.end_time)},
        {"device_path", run.device_path},
        {"device_version", run.device_version},
        {"mac", run.mac},
        {"paired_mac", run.paired_mac},
        {"family", run.family == RunResult::Family::Bluetooth ? "bluetooth" : "2.4g"},
        {"mode", run.mode},
        {"mode_name", run.mode_name},
        {"channel", optionalValue(run.channel)},
        {"frequency_mhz", optionalValue(run.frequency_mhz)},
        {"parameters", QJsonObject::fromVariantMap(run.parameters)},
        {"rx_count", optionalValue(run.rx_count)},
        {"rssi_dbm", optionalValue(run.rssi_dbm)},
        {"rx_target", optionalValue(run.rx_target)},
        {"rx_percent", optionalValue(run.rx_percent)},
        {"tx_packets", optionalValue(run.tx_packets)},
        {"tx_end_report", optionalValue(run.tx_end_report)},
        {"outcome", outcomeName(run.outcome)},
        {"failed_step", run.failed_step},
        {"reason", run.reason},
    };
    const auto verdict = verdicts.constFind(run.record_id);
    if (verdict != verdicts.constEnd()) {
        object.insert("verdict", Verdict::kindName(verdict->kind));
        object.insert("verdict_detail", verdict->detail);
    }
    return object;
}

QJsonObject boardToJson(const BoardReport &board, const Verdicts &verdicts)
{
    QJsonArray runs;
    for (const RunResult &run : board.runs) {
        runs.append(runToJson(run, verdicts));
    }
    return QJsonObject{
        {"device_path", board.device_path},
        {"outcome", outcomeName(board.outcome())},
        {"runs", runs},
    };
}

QByteArray toJson(const std::vector<BoardReport> &boards, const Verdicts &verdicts)
{
    QJsonArray array;
    for (const BoardReport &board : boards) {
        array.append(boardToJson(board, verdicts));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

namespace {

// "rx_count=..., ..., verdict=..." of one run: its measured values and its verdict.
QStringList measuredParts(const RunResult &run, const Verdicts &verdicts)
{
    QStringList parts;
    auto add = [&parts](const char *name, const auto &value) {
        if (value) {
            parts << QString("%1=%2").arg(QLatin1String(name)).arg(*value);
        }
    };
    add("rx_count", run.rx_count);
    add("rssi_dbm", run.rssi_dbm);
    add("rx_target", run.rx_target);
    add("rx_percent", run.rx_percent);
    add("tx_packets", run.tx_packets);
    if (run.tx_end_report) {
        parts << QString("tx_end_report=%1").arg(*run.tx_end_report ? "yes" : "no");
    }
    const auto verdict = verdicts.constFind(run.record_id);
    if (verdict != verdicts.constEnd()) {
        QString text = "verdict=" + Verdict::kindName(verdict->kind);
        if (!verdict->detail.isEmpty()) {
            text += QString(" (%1)").arg(verdict->detail);
        }
        parts << text;
    }
    return parts;
}

} // namespace

QString channelLine(const RunResult &run, const Verdicts &verdicts)
{
    const QString where =
        run.channel
            ? QString("channel %1 (%2 MHz)").arg(*run.channel).arg(run.frequency_mhz.value_or(0))
            : QString("whole band");
    QStringList parts{QString("  %1: %2").arg(where, outcomeName(run.outcome))};
    parts << measuredParts(run, verdicts);
    if (run.outcome == RunResult::Outcome::Failed) {
        parts << QString("failed at %1: %2").arg(run.failed_step, run.reason);
    }
    return parts.join(", ");
}

QString toLine(const BoardReport &board, const Verdicts &verdicts)
{
    const auto completed =
        std::count_if(board.runs.begin(), board.runs.end(), [](const RunResult &run) {
            return run.outcome == RunResult::Outcome::Completed;
        });
    QStringList parts;
    QString head = QString("%1: %2").arg(board.device_path, outcomeName(board.outcome()));
    if (!board.runs.empty()) {
        head += ' ' + board.runs.back().mode_name;
    }
    parts << head << QString("%1/%2 runs completed").arg(completed).arg(board.runs.size());
    if (board.runs.empty()) {
        return parts.join(", ");
    }
    parts << measuredParts(board.runs.back(), verdicts);
    const auto failed = std::find_if(board.runs.begin(), board.runs.end(), [](const auto &run) {
        return run.outcome == RunResult::Outcome::Failed;
    });
    if (failed != board.runs.end()) {
        parts << QString("failed at %1: %2").arg(failed->failed_step, failed->reason);
    }
    return parts.join(", ");
}

} // namespace CliReport
