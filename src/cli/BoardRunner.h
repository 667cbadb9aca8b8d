#pragma once

#include "BoardReport.h"
#include "CliSettings.h"
#include "EngineLog.h"
#include "EngineSettings.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class ConsoleOutput;
class HidBackend;
struct HidOpenError;
class LanguageControl;
class QTimer;
class RfEngine;

// The runs on one board: opens it, runs the test repeat times on an engine of its own,
// stops an open-ended run after its run time, and prints the board's log lines as they come.
// It lives on a thread of its own (one per board), so a slow or silent board holds up no
// other; begin() and interrupt() are called there (queued), finished() is emitted there.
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
    };

    BoardRunner(Job job, ConsoleOutput &out, const LanguageControl &language);
    ~BoardRunner() override;

    // Opens the board and starts the first run.
    void begin();
    // Ctrl+C: stops the running test as the Stop button does (Yes to its question) and starts
    // no further run.
    void interrupt();

signals:
    // Every run is over and the board is closed.
    void finished(const BoardReport &report);

private:
    // The system refused this user the board: the permission message and --grant-access.
    void reportRefusal(const HidOpenError &error);
    // Any thread: the engine logs from its run threads.
    void printTest(const TestLogEntry &entry);
    void printComm(const CommLogEntry &entry);
    void startRun();
    void onResult(const RunResult &result);
    void onRunEnded(const RunResult &result);
    void stopRun();
    void finish();
    RunResult failedRun(const QString &step, const QString &reason) const;

    const Job job_;
    ConsoleOutput &out_;
    const LanguageControl &language_;
    std::unique_ptr<RfEngine> engine_;
    QTimer *run_timer_;
    BoardReport report_;
    bool interrupted_ = false;
    int runs_started_ = 0;
};
