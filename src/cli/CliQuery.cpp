/*
 * Serves --query by choosing either the results database or the line database, checking that it
 * opens, and keeping a factory that creates a fresh RecordQuery on it. It then prints the filtered
 * records, as a table or as an export stream, or a yield summary. openStore or openLine must
 * succeed before printing, because query() calls open_query_, which holds nothing until one of
 * them sets it. A read error sets failed_, so run() returns CLI_EXIT_USAGE even after partial
 * output.
 */
#include "CliQuery.h"

#include "CliUpload.h"
#include "ConsoleOutput.h"
#include "LineDatabase.h"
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
    // Rows may differ in length, so widths grows to fit the longest row, and each column takes its
    // widest cell.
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
            // For example, rows {"a","bb"} and {"ccc","d"} give widths 3 and 2 and print "a    bb"
            // and "ccc  d". The last cell gets no padding, so lines carry no trailing spaces.
            cells << (i + 1 < row.size() ? row[i].leftJustified(widths[i]) : row[i]);
        }
        text += cells.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return text;
}

QString percentText(double value)
{
    // One decimal and a percent sign; for example, 95 prints as "95.0 %".
    return QString::number(value, 'f', 1) + QStringLiteral(" %");
}

} // namespace

CliQuery::CliQuery(const CliRequest &request, ConsoleOutput &out) : request_(request), out_(out) {}

int CliQuery::run()
{
    // CLI_EXIT_USAGE when neither database could be opened; the reason has already been written.
    if (!(request_.query_line ? openLine() : openStore())) {
        return CLI_EXIT_USAGE;
    }
    if (request_.summary) {
        printSummary();
    } else {
        printRecords();
    }
    return failed_ ? CLI_EXIT_USAGE : CLI_EXIT_COMPLETED;
}

bool CliQuery::openStore()
{
    // Without --results, the query reads the window's default results database.
    const QString path =
        request_.results_file.isEmpty() ? ResultStore::defaultPath() : request_.results_file;
    source_ = QString("the results database '%1'").arg(path);
    // A path that is not an existing file is refused before ResultStore is opened.
    if (!QFileInfo(path).isFile()) {
        out_.errorLine(QString("No results database at '%1'.").arg(path));
        return false;
    }
    // Brings a database of an older schema up to this one (refusing a foreign file) before it
    // is read.
    ResultStore store(path);
    // The store is opened only for this check; it goes out of scope on return, and the reading
    // itself goes through a separate RecordQuery.
    if (!store.open()) {
        out_.errorLine(QString("Cannot open %1: %2").arg(source_, store.lastError()));
        return false;
    }
    // path is captured by value, so the factory remains usable after this function returns.
    open_query_ = [path] { return std::make_unique<RecordQuery>(path); };
    return true;
}

bool CliQuery::openLine()
{
    std::optional<LineDbConfig> config;
    QString error;
    // Reading the configuration can succeed and still find no line database, which is reported
    // separately below.
    if (!CliUpload::readConfig(request_, config, error)) {
        out_.errorLine(error);
        return false;
    }
    if (!config) {
        out_.errorLine("No line database: VorlinUsbDeviceRFTool.linedb beside the settings file "
                       "names none; give its file with --line-db.");
        return false;
    }
    // Set before the open, so that every later message names the database.
    source_ = QString("the line database '%1' on '%2'").arg(config->database, config->host);
    // Creates the table, or brings one of an earlier schema up to this one, before it is read.
    LineDatabase line(*config);
    if (!line.open()) {
        // simplified() folds a multi-line error into one line.
        out_.errorLine(QString("Cannot open %1: %2").arg(source_, line.lastError().simplified()));
        return false;
    }
    open_query_ = [config] { return std::make_unique<RecordQuery>(*config); };
    return true;
}

// Each call builds a new RecordQuery, opens it, and streams the matching records to each. An empty
// columns list reads all columns. On failure the reason goes to standard error and failed_ is set;
// output the callback has already produced stays printed.
bool CliQuery::query(const std::function<void(const ResultRecord &)> &each,
                     const QStringList &columns)
{
    const std::unique_ptr<RecordQuery> records = open_query_();
    if (!records->open() || !records->forEach(request_.query_filter, each, columns)) {
        out_.errorLine(
            QString("Cannot read %1: %2").arg(source_, records->lastError().simplified()));
        failed_ = true;
        return false;
    }
    return true;
}

void CliQuery::printRecords()
{
    // The export stream is head, then one row per record, then tail. The first flag lets the
    // format treat the first row differently from the rest.
    if (!request_.export_format.isEmpty()) {
        const RecordExporter::Format format = request_.export_format == QLatin1String("csv")
                                                  ? RecordExporter::Format::Csv
                                                  : RecordExporter::Format::Json;
        out_.resultBytes(RecordExporter::head(format));
        bool first = true;
        const bool read = query([&](const ResultRecord &record) {
            out_.resultBytes(RecordExporter::row(format, record, first));
            first = false;
        });
        // The tail is written only when the read succeeded, so a failed read leaves the export
        // unfinished.
        if (read) {
            out_.resultBytes(RecordExporter::tail(format));
        }
        return;
    }
    QVector<QStringList> rows{{"start_time", "station", "product", "serial", "mac", "mode",
                               "channel", "verdict", "retest", "operator"}};
    query([&rows](const ResultRecord &r) {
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
    // The count subtracts the header row. On a failed read no table is printed at all.
    if (!failed_) {
        out_.resultText(tableText(rows) + QString("%1 records\n").arg(rows.size() - 1));
    }
}

void CliQuery::printSummary()
{
    YieldSummary summary(request_.per_hour ? YieldSummary::Period::Hour
                                           : YieldSummary::Period::Day);
    // YieldSummary::columns() limits the read to the fields the summary needs.
    if (!query([&summary](const ResultRecord &record) { summary.add(record); },
               YieldSummary::columns())) {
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
    // Header and rows are printed even when no record matched.
    out_.resultText(tableText(rows));
}
