#pragma once

#include "CliSettings.h"
#include "EngineLog.h"
#include "EngineSettings.h"
#include "ResultRecord.h"
#include "StationContext.h"
#include "TestLimits.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

class ConsoleOutput;
class HidBackend;
struct HidOpenError;
class LanguageControl;
class QTimer;
class ResultRecorder;
class ResultStore;
class RfEngine;

// The runs on one board: opens it, runs the test repeat times on an engine of its own,
// stops an open-ended run after its run time, prints the board's log lines as they come, and
// judges and commits each run's record (each repeat, each channel of a sweep) before the next
// run starts, over a database connection of its own. It lives on a thread of its own (one per
// board), so a slow or silent board holds up no other; begin() and interrupt() are called
// there (queued), recorded() and finished() are emitted there.
class BoardRunner final : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        std::shared_ptr<HidBackend> backend;
        QByteArray path;
        EngineSettings settings;
        CliTest test;
        int repeat = 1;
        bool verbose = false;
        // Put before each log line ("[path] "), empty for a single board.
        QString prefix;
        // The results database, the limits that judge each run, and whether stored records
        // wait in the line database's queue.
        QString store_path;
        TestLimits limits;
        StationContext station;
        bool queue_upload = false;
    };

    BoardRunner(Job job, ConsoleOutput &out, const LanguageControl &language);
    ~BoardRunner() override;

    // Opens the board and starts the first run.
    void begin();
    // Ctrl+C: stops the running test as the Stop button does (Yes to its question) and starts
    // no further run.
    void interrupt();

signals:
    // A run's record, judged; stored tells whether the database committed it (log line
    // printed) or refused it (reason printed).
    void recorded(const ResultRecord &record, bool stored);
    // Every run is over and the board is closed.
    void finished();

private:
    // The system refused this user the board: the permission message and --grant-access.
    void reportRefusal(const HidOpenError &error);
    // Any thread: the engine logs from its run threads.
    void printTest(const TestLogEntry &entry);
    void printComm(const CommLogEntry &entry);
    void startRun();
    void onResult(const RunResult &result);
    void onRunEnded(const RunResult &result);
    void commit(const RunResult &run);
    // Commits the record kept back until its run's end, when there is one.
    void commitWorkingRecord();
    void stopRun();
    void finish();
    RunResult failedRun(const QString &step, const QString &reason) const;

    const Job job_;
    ConsoleOutput &out_;
    const LanguageControl &language_;
    std::unique_ptr<RfEngine> engine_;
    QTimer *run_timer_;
    std::unique_ptr<ResultStore> store_;
    std::unique_ptr<ResultRecorder> recorder_;
    // The last record of the run under way when it left the board working.
    std::optional<RunResult> working_record_;
    bool interrupted_ = false;
    int runs_started_ = 0;
};
