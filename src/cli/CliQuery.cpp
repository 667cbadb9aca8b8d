#include "CliQuery.h"

#include "ConsoleOutput.h"
#include "RecordExporter.h"
#include "RecordQuery.h"
#include "RecordSchema.h"
#include "ResultStore.h"
#include "YieldSummary.h"

#include <QFileInfo>

namespace {

// Columns padded to the widest cell, two spaces apart; the last column unpadded.
QString tableText(const QVector<QStringList> &rows)
{
    QVector<int> widths;
    for (const QStringList &row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (int i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i) {
            cells << (i + 1 < row.size() ? row[i].leftJustified(widths[i]) : row[i]);
        }
        text += cells.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return text;
}

QString percentText(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" %");
}

} // namespace

CliQuery::CliQuery(const CliRequest &request, ConsoleOutput &out) : request_(request), out_(out) {}

int CliQuery::run()
{
    const QString path =
        request_.results_file.isEmpty() ? ResultStore::defaultPath() : request_.results_file;
    if (!QFileInfo(path).isFile()) {
        out_.errorLine(QString("No results database at '%1'.").arg(path));
        return CLI_EXIT_USAGE;
    }
    {
        // Brings a database of an older schema up to this one (refusing a foreign file) before
        // it is read.
        ResultStore store(path);
        if (!store.open()) {
            out_.errorLine(
                QString("Cannot open the results database '%1': %2").arg(path, store.lastError()));
            return CLI_EXIT_USAGE;
        }
    }
    if (request_.summary) {
        printSummary(path);
    } else {
        printRecords(path);
    }
    return failed_ ? CLI_EXIT_USAGE : CLI_EXIT_COMPLETED;
}

bool CliQuery::query(const QString &path, const std::function<void(const ResultRecord &)> &each)
{
    RecordQuery records(path);
    if (!records.open() || !records.forEach(request_.query_filter, each)) {
        out_.errorLine(
            QString("Cannot read the results database '%1': %2").arg(path, records.lastError()));
        failed_ = true;
        return false;
    }
    return true;
}

void CliQuery::printRecords(const QString &path)
{
    if (!request_.export_format.isEmpty()) {
        const RecordExporter::Format format = request_.export_format == QLatin1String("csv")
                                                  ? RecordExporter::Format::Csv
                                                  : RecordExporter::Format::Json;
        out_.resultBytes(RecordExporter::head(format));
        bool first = true;
        const bool read = query(path, [&](const ResultRecord &record) {
            out_.resultBytes(RecordExporter::row(format, record, first));
            first = false;
        });
        if (read) {
            out_.resultBytes(RecordExporter::tail(format));
        }
        return;
    }
    QVector<QStringList> rows{{"start_time", "station", "product", "serial", "mac", "mode",
                               "channel", "verdict", "retest", "operator"}};
    query(path, [&rows](const ResultRecord &r) {
        rows << QStringList{RecordSchema::timeText(r.run.start_time),
                            r.station,
                            r.product,
                            r.serial,
                            r.run.mac,
                            r.run.mode_name,
                            r.run.channel ? QString::number(*r.run.channel) : QString(),
                            Verdict::kindName(r.verdict.kind),
                            r.retest ? QStringLiteral("yes") : QStringLiteral("no"),
                            r.operator_id};
    });
    if (!failed_) {
        out_.resultText(tableText(rows) + QString("%1 records\n").arg(rows.size() - 1));
    }
}

void CliQuery::printSummary(const QString &path)
{
    YieldSummary summary(request_.per_hour ? YieldSummary::Period::Hour
                                           : YieldSummary::Period::Day);
    if (!query(path, [&summary](const ResultRecord &record) { summary.add(record); })) {
        return;
    }
    QVector<QStringList> rows{{"product", "station", request_.per_hour ? "hour" : "day", "tested",
                               "passed", "failed", "first_pass_yield", "final_yield"}};
    for (const YieldSummary::Row &row : summary.rows()) {
        rows << QStringList{row.product,
                            row.station,
                            row.period,
                            QString::number(row.tested),
                            QString::number(row.passed),
                            QString::number(row.failed),
                            percentText(row.firstPassYield()),
                            percentText(row.finalYield())};
    }
    out_.resultText(tableText(rows));
}
