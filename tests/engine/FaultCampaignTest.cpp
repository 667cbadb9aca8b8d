// A seeded fault campaign: runs over both families and every mode against simulated boards
// that lose, delay, corrupt and cut short their reports at random, with Stop and unplugging at
// random moments. Each run checks that the board was left idle when it is still there (ended
// with the family's end command after a failure), that the records' outcomes and the log
// agree, and that the run's events come in order, its end last.
//
// A failing run names its seed; RFTOOL_CAMPAIGN_SEED=<seed> runs that seed alone (the single
// board campaign and the three boards campaign each take it as one of theirs).

#include "CampaignRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>

namespace {

using Outcome = RunResult::Outcome;

constexpr int SINGLE_RUNS = 1000;
constexpr int TRIPLE_RUNS = 150;
// Trials at once, each on a backend of its own.
constexpr int LANES = 8;

// The seed to run alone, if one was asked for.
std::optional<std::uint32_t> seedAlone()
{
    const char *text = std::getenv("RFTOOL_CAMPAIGN_SEED");
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// A campaign's figures.
struct Tally
{
    int runs = 0;
    int faults = 0;
    int unplugged = 0;
    std::map<Outcome, int> outcomes;
    std::vector<std::string> failures;

    void add(const CampaignRun &run)
    {
        ++runs;
        faults += run.faults_injected;
        unplugged += run.wasUnplugged() ? 1 : 0;
        ++outcomes[run.finalRecord().outcome];
        failures.insert(failures.end(), run.failures.begin(), run.failures.end());
    }

    void report(const char *name) const
    {
        std::cout << name << ": " << runs << " runs, " << faults << " faulty reports, " << unplugged
                  << " unplugged, outcomes completed/stopped/failed "
                  << outcomeCount(Outcome::Completed) << "/" << outcomeCount(Outcome::Stopped)
                  << "/" << outcomeCount(Outcome::Failed) << "\n";
        for (const std::string &f : failures) {
            ADD_FAILURE() << f;
        }
    }

    int outcomeCount(Outcome o) const
    {
        const auto it = outcomes.find(o);
        return it == outcomes.end() ? 0 : it->second;
    }
};

// Runs count seeded trials on lanes at once and reports them under name; each trial is
// boards_per_trial engines on as many boards of one backend, started together, one faulty.
void runCampaign(const char *name, std::uint32_t first_seed, int count, int boards_per_trial)
{
    QElapsedTimer timer;
    timer.start();
    Tally tally;
    const std::optional<std::uint32_t> alone = seedAlone();
    std::vector<std::uint32_t> seeds;
    if (alone) {
        seeds.push_back(*alone);
    } else {
        for (int i = 0; i < count; ++i) {
            seeds.push_back(first_seed + static_cast<std::uint32_t>(i));
        }
    }
    struct Lane
    {
        std::shared_ptr<SimBackend> sim = std::make_shared<SimBackend>();
        std::vector<std::shared_ptr<SimBoard>> boards;
        std::vector<std::unique_ptr<CampaignRun>> trial;
    };
    std::vector<Lane> lanes(static_cast<std::size_t>(std::min<int>(LANES, int(seeds.size()))));
    for (Lane &lane : lanes) {
        for (int b = 0; b < boards_per_trial; ++b) {
            std::shared_ptr<SimBoard> board = lane.sim->addBoard();
            board->setReportSize(64);
            board->setTimeScale(0.05);
            board->setRecording(true);
            lane.boards.push_back(board);
        }
    }
    std::size_t next = 0;
    const auto startTrial = [&](Lane &lane) {
        lane.trial.clear();
        if (next == seeds.size()) {
            return;
        }
        const std::uint32_t seed = seeds[next++];
        for (int b = 0; b < boards_per_trial; ++b) {
            // The faulty board changes from trial to trial.
            const bool faulty = b == int(seed % std::uint32_t(boards_per_trial));
            lane.trial.push_back(std::make_unique<CampaignRun>(
                seed, CampaignPlan::draw(seed * 7919u + std::uint32_t(b), faulty), lane.sim,
                lane.boards[std::size_t(b)]));
        }
        for (const auto &run : lane.trial) {
            run->start();
        }
    };
    for (Lane &lane : lanes) {
        startTrial(lane);
    }
    const auto busy = [&] {
        return std::any_of(lanes.begin(), lanes.end(),
                           [](const Lane &lane) { return !lane.trial.empty(); });
    };
    while (busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (Lane &lane : lanes) {
            const bool done =
                !lane.trial.empty() &&
                std::all_of(lane.trial.begin(), lane.trial.end(),
                            [](const std::unique_ptr<CampaignRun> &run) { return run->over(); });
            if (!done) {
                continue;
            }
            // Whatever is still queued for the runs arrives before the checks.
            QCoreApplication::processEvents();
            for (const auto &run : lane.trial) {
                run->check();
                tally.add(*run);
                run->finish();
            }
            startTrial(lane);
        }
    }
    tally.report(name);
    std::cout << name << ": " << timer.elapsed() << " ms\n";
}

TEST(FaultCampaign, OneBoardBothFamiliesEveryMode)
{
    runCampaign("one board", 1, SINGLE_RUNS, 1);
}

// Three engines on three boards at once, faults on one: the others complete untouched.
TEST(FaultCampaign, ThreeEnginesOnThreeBoardsFaultsOnOne)
{
    runCampaign("three boards", 100001, TRIPLE_RUNS, 3);
}

} // namespace
