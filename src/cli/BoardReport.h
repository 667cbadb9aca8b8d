#pragma once

#include "ResultRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What the summary tells about one board, gathered as its records come. A record itself is
// not kept once it is stored: only counts, the last record and the first failure, and, when
// the summary lists every run (--json, the channel lines of a sweep), the record ids, to read
// the records back from the database. A record the database refused is kept whole.
struct BoardReport
{
    QString device_path;
    int runs = 0;
    int completed = 0;
    bool stopped = false;
    bool failed = false;
    bool verdict_failed = false;
    std::optional<ResultRecord> last;
    // The first run that failed: its step and reason.
    QString failed_step;
    QString failed_reason;
    QStringList record_ids;
    QHash<QString, ResultRecord> unstored;

    // list_runs: keep the id for a summary that lists every run.
    void add(const ResultRecord &record, bool stored, bool list_runs);
    // Failed before stopped before completed; a board without a run counts as failed.
    RunResult::Outcome outcome() const;
};
