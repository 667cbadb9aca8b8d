#include "CliResults.h"

#include "LimitsFile.h"
#include "ResultRecorder.h"
#include "ResultStore.h"
#include "language/LanguageControl.h"

#include <QSysInfo>

CliResults::CliResults() = default;
CliResults::~CliResults() = default;

bool CliResults::open(const CliRequest &request, QString &error)
{
    if (!request.limits_file.isEmpty()) {
        TestLimits loaded;
        FileProblem problem;
        if (!LimitsFile::load(request.limits_file, loaded, &problem)) {
            error =
                QString("Cannot use the limits file %1").arg(problem.text(LanguageControl(LGM_EN)));
            return false;
        }
        limits = loaded;
    }
    const QString path =
        request.results_file.isEmpty() ? ResultStore::defaultPath() : request.results_file;
    store = std::make_unique<ResultStore>(path);
    if (!store->open()) {
        error = QString("Cannot open the results database '%1': %2").arg(path, store->lastError());
        return false;
    }
    return true;
}

QVector<ResultRecord> CliResults::record(const std::vector<BoardReport> &boards, QString &error)
{
    const TestLimits judged_by = limits.value_or(TestLimits());
    QVector<ResultRecord> records;
    for (const BoardReport &board : boards) {
        for (const RunResult &run : board.runs) {
            if (store) {
                if (const auto stored = ResultRecorder(*store, false).record(run, judged_by)) {
                    records.append(*stored);
                    continue;
                }
                error = QString("The results database refused record %1: %2")
                            .arg(run.record_id, store->lastError());
            }
            ResultRecord record;
            record.run = run;
            record.verdict = judged_by.judge(run);
            record.station = QSysInfo::machineHostName();
            records.append(record);
        }
    }
    return records;
}

QHash<QString, Verdict> CliResults::verdicts(const QVector<ResultRecord> &records)
{
    QHash<QString, Verdict> by_id;
    for (const ResultRecord &record : records) {
        by_id.insert(record.run.record_id, record.verdict);
    }
    return by_id;
}
