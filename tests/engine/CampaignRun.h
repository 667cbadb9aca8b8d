#pragma once

#include "CampaignPlan.h"
#include "EngineFixture.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One engine on one board running one plan of the fault campaign, driven by the event loop of
// the test's thread. Once the run is over it checks what a run must leave behind: its events
// in order with its end last, records that agree with the log, and a board left idle when it
// is still there (the family's end command the last frame after a failure).
class CampaignRun
{
public:
    // A run that has not ended by then is a failure of its own.
    static constexpr int RUN_LIMIT_MS = 10000;
    // An open-ended test whose board is lost ends within this.
    static constexpr int LOSS_LIMIT_MS = 1000;

    CampaignRun(std::uint32_t seed, const CampaignPlan &plan, std::shared_ptr<SimBackend> sim,
                std::shared_ptr<SimBoard> board);

    // A fresh board opened, the faults set and the run started; false (a failure noted) when
    // the board did not open or the run did not start.
    bool start();
    // The run ended and its threads are done (or it outlived RUN_LIMIT_MS).
    bool over() const;
    // The checks; each one missed adds a line to failures.
    void check();
    // Ends the engine (joins its threads).
    void finish();

    RunResult finalRecord() const;
    bool wasUnplugged() const { return unplugged_ms >= 0; }

    const std::uint32_t seed;
    const CampaignPlan plan;
    std::vector<std::string> failures;
    int faults_injected = 0;

private:
    void fail(const std::string &what);
    void act();
    void checkEvents();
    // Every result closes the command before it (or a refused command's note), notes come
    // between exchanges, times never go back; a stop's note is the last entry.
    void checkLogShape();
    void checkRecordsAgainstTheLog();
    void checkTheBoard();
    static bool isNote(const TestLogEntry &entry, const char *key);

    std::shared_ptr<SimBackend> sim;
    std::shared_ptr<SimBoard> board;
    QObject context;
    EngineEvents events;
    std::unique_ptr<RfEngine> engine;
    QElapsedTimer clock;
    qint64 ended_ms = -1;
    qint64 unplugged_ms = -1;
    bool started = false;
    bool confirmed = false;
};
