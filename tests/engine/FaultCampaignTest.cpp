// A seeded fault campaign: runs over both families and every mode against simulated boards
// that lose, delay, corrupt and cut short their reports at random, with Stop and unplugging at
// random moments. Each run checks that the board was left idle when it is still there (ended
// with the family's end command after a failure), that the records' outcomes and the log
// agree, and that the run's events come in order, its end last.
//
// A failing run names its seed; RFTOOL_CAMPAIGN_SEED=<seed> runs that seed alone (the single
// board campaign and the three boards campaign each take it as one of theirs).

#include "CommandResult.h"
#include "EngineFixture.h"
#include "fun/FunBase.h"
#include "language/view_str.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace {

using Outcome = RunResult::Outcome;
using BoardState = RunResult::BoardState;
using Activity = SimBoard::Activity;

constexpr int SINGLE_RUNS = 1000;
constexpr int TRIPLE_RUNS = 150;
constexpr int LANES = 8;
// A run that has not ended by then is a failure of its own.
constexpr int RUN_LIMIT_MS = 10000;
// An open-ended test whose board is lost ends within this.
constexpr int LOSS_LIMIT_MS = 1000;

// The seed to run alone, if one was asked for.
std::optional<std::uint32_t> seedAlone()
{
    const char *text = std::getenv("RFTOOL_CAMPAIGN_SEED");
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// What one engine does in one run, drawn from its seed.
struct Plan
{
    enum class Action
    {
        None,
        Stop,
        Unplug,
    };

    EngineSettings settings;
    const char *mode = "";
    bool open_ended = false;
    std::optional<SimBoard::RandomFaults> faults;
    Action action = Action::None;
    int action_ms = 0;
};

Plan drawPlan(std::uint32_t seed, bool faulty)
{
    std::mt19937 random(seed);
    const auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Plan plan;
    EngineSettings &s = plan.settings;
    s.log_pause_ms = 0;
    s.time_scale = 0.02;
    // Every line in the log, so its shape can be checked.
    s.bluetooth.rx_only_view_read = false;
    s.rf24g.rx_only_info = false;
    s.bluetooth.rx_rssi = uniform(0, 1) == 1;
    switch (uniform(0, 8)) {
    case 0:
        plan.mode = "bt-tx counted";
        s.bluetooth.rf_mode = BluetoothSettings::TX_MODE;
        s.bluetooth.tx_pk_num = uniform(5, 60);
        s.bluetooth.tx_cont = uniform(1, 3);
        break;
    case 1:
        plan.mode = "bt-tx without end";
        s.bluetooth.rf_mode = BluetoothSettings::TX_MODE;
        s.bluetooth.tx_pk_num = 0;
        break;
    case 2:
        plan.mode = "bt-rx";
        s.bluetooth.rf_mode = BluetoothSettings::RX_MODE;
        break;
    case 3:
        plan.mode = "bt-carrier";
        s.bluetooth.rf_mode = BluetoothSettings::CARRIER_MODE;
        break;
    case 4:
        plan.mode = "24g-carrier";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::CARRIER_MODE;
        break;
    case 5:
        plan.mode = "24g-hop";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::HOP_MODE;
        break;
    case 6:
        plan.mode = "24g-tx counted";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::TX_MODE;
        s.rf24g.tx_count = uniform(5, 60);
        s.rf24g.tx_wait = 1;
        break;
    case 7:
        plan.mode = "24g-tx without end";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::TX_MODE;
        s.rf24g.tx_count = 0;
        break;
    default:
        plan.mode = "24g-rx";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::RX_MODE;
        s.rf24g.rx_wait = uniform(1, 3);
        break;
    }
    s.bluetooth.tx_channel = s.bluetooth.rx_channel = s.bluetooth.carrier_channel = uniform(0, 39);
    s.rf24g.tx_channel = s.rf24g.rx_channel = s.rf24g.carrier_channel = uniform(0, 78);
    const bool bt = s.family == EngineSettings::Family::Bluetooth;
    plan.open_ended =
        bt ? s.bluetooth.rf_mode != BluetoothSettings::TX_MODE || s.bluetooth.tx_pk_num == 0
           : s.rf24g.rf_mode != Rf24gSettings::RX_MODE &&
                 (s.rf24g.rf_mode != Rf24gSettings::TX_MODE || s.rf24g.tx_count == 0);
    const int action = uniform(0, 99);
    // Half of the moments fall into a test's set-up, the others anywhere.
    plan.action_ms = uniform(0, 1) == 0 ? uniform(0, 15) : uniform(0, 120);
    if (faulty) {
        SimBoard::RandomFaults faults;
        faults.seed = seed;
        faults.drop = 0.04;
        faults.late = 0.03;
        faults.corrupt = 0.03;
        faults.shorten = 0.03;
        plan.faults = faults;
        plan.action = action < 30   ? Plan::Action::Stop
                      : action < 45 ? Plan::Action::Unplug
                                    : Plan::Action::None;
    }
    if (plan.open_ended && plan.action == Plan::Action::None) {
        // The test goes on until a stop.
        plan.action = Plan::Action::Stop;
        plan.action_ms = uniform(20, 120);
    }
    return plan;
}

// One engine on one board running one plan, driven by the event loop of the test's thread.
class EngineRun
{
public:
    EngineRun(std::uint32_t seed, const Plan &plan, std::shared_ptr<SimBackend> sim,
              std::shared_ptr<SimBoard> board)
        : seed(seed), plan(plan), sim(std::move(sim)), board(std::move(board))
    {}

    // Opens the board and starts; false (with a failure) when it did not.
    bool start()
    {
        clock.start();
        // A fresh board: nothing left of the trial before (a late report still on its way).
        board->clearFaults();
        board->unplug();
        board->plug();
        engine = std::make_unique<RfEngine>(sim);
        events.listen(*engine, &context);
        QObject::connect(engine.get(), &RfEngine::runEnded, &context, [this] {
            if (ended_ms < 0) {
                ended_ms = clock.elapsed();
            }
        });
        if (!engine->openDevice(board->identity().path).ok) {
            fail("the board did not open");
            ended_ms = 0;
            return false;
        }
        board->clearRecords();
        if (plan.faults) {
            board->setRandomFaults(*plan.faults);
        }
        if (!engine->start(plan.settings)) {
            fail("the run did not start");
            ended_ms = 0;
            return false;
        }
        started = true;
        if (plan.action != Plan::Action::None) {
            QTimer::singleShot(plan.action_ms, &context, [this] { act(); });
        }
        return true;
    }

    // The run ended and its threads are done; the board, the records and the log are checked.
    bool over() const
    {
        return (ended_ms >= 0 && !engine->threadsRunning()) || clock.elapsed() > RUN_LIMIT_MS;
    }

    void check()
    {
        if (!started) {
            return;
        }
        if (ended_ms < 0) {
            fail("the run never ended");
            engine->stop();
            return;
        }
        faults_injected = board->randomFaultCount();
        checkEvents();
        checkLogShape();
        checkRecordsAgainstTheLog();
        checkTheBoard();
        if (!plan.faults && finalRecord().outcome != Outcome::Completed) {
            fail("a board without faults did not complete: " +
                 finalRecord().failed_step.toStdString() + " " +
                 finalRecord().reason.toStdString());
        }
    }

    // Ends the engine (joins its threads).
    void finish() { engine.reset(); }

    RunResult finalRecord() const { return events.ended.empty() ? RunResult() : events.ended[0]; }
    bool wasUnplugged() const { return unplugged_ms >= 0; }

    const std::uint32_t seed;
    const Plan plan;
    std::vector<std::string> failures;
    int faults_injected = 0;

private:
    void fail(const std::string &what)
    {
        std::ostringstream line;
        line << "seed " << seed << " (" << plan.mode << ", board "
             << board->identity().path.constData() << "): " << what << "; events " << events.order;
        failures.push_back(line.str());
    }

    void act()
    {
        if (plan.action == Plan::Action::Unplug) {
            if (ended_ms < 0) {
                unplugged_ms = clock.elapsed();
            }
            board->unplug();
            return;
        }
        if (!engine->isRunning()) {
            return;
        }
        if (!plan.faults && engine->threadsRunning()) {
            // A board without faults is stopped once its test works, so it completes.
            QTimer::singleShot(10, &context, [this] { act(); });
            return;
        }
        if (engine->stopNeedsQuestion()) {
            confirmed = true;
            engine->setStopQuestionOpen(true);
            engine->confirmStop();
        } else {
            engine->stop();
        }
    }

    void checkEvents()
    {
        QCoreApplication::processEvents();
        if (events.ended.size() != 1) {
            fail("runEnded came " + std::to_string(events.ended.size()) + " times");
            return;
        }
        if (events.eventsAfterTheEnd()) {
            fail("events after the end of the run");
        }
        if (events.results.empty() || events.results.back().record_id != finalRecord().record_id) {
            fail("the run's end does not carry its last record");
        }
        std::vector<QString> ids;
        for (const RunResult &r : events.results) {
            ids.push_back(r.record_id);
        }
        std::sort(ids.begin(), ids.end());
        if (std::unique(ids.begin(), ids.end()) != ids.end()) {
            fail("a record was handed on twice");
        }
        const std::size_t last_tick = events.order.find_last_of('d');
        if (last_tick != std::string::npos &&
            events.order.find('x', last_tick) == std::string::npos) {
            fail("the count-down was left showing");
        }
    }

    static bool isNote(const TestLogEntry &entry, const char *key)
    {
        return entry.kind == TestLogEntry::Kind::Note && !entry.lines.isEmpty() &&
               std::any_of(entry.lines[0].begin(), entry.lines[0].end(), [key](const LogSpan &s) {
                   return s.text_key != nullptr && std::strcmp(s.text_key, key) == 0;
               });
    }

    // Every result closes the command before it (or a refused command's note), notes come
    // between exchanges, times never go back; a stop's note is the last entry.
    void checkLogShape()
    {
        bool open = false;
        bool refused = false;
        QString last_time;
        for (std::size_t i = 0; i < events.test_log.size(); ++i) {
            const TestLogEntry &e = events.test_log[i];
            if (!e.time.isEmpty()) {
                if (e.time < last_time) {
                    fail("a log entry's time goes back");
                }
                last_time = e.time;
            }
            switch (e.kind) {
            case TestLogEntry::Kind::Command:
                if (open) {
                    fail("a command follows a command without its result");
                }
                open = true;
                break;
            case TestLogEntry::Kind::Result:
                if (!open && !refused) {
                    fail("a result without its command");
                }
                open = refused = false;
                break;
            case TestLogEntry::Kind::Note:
                if (open) {
                    fail("a note inside an exchange");
                }
                refused = isNote(e, view_str::ENGINE_CMD_REFUSED_STR);
                if (isNote(e, view_str::TEST_USER_STOP_STR) && i + 1 != events.test_log.size()) {
                    fail("log lines after the stop's note");
                }
                break;
            case TestLogEntry::Kind::Clear:
                break;
            }
        }
        QString last_comm;
        for (const CommLogEntry &e : events.comm_log) {
            if (e.time < last_comm) {
                fail("a communication log entry's time goes back");
            }
            last_comm = e.time;
        }
    }

    void checkRecordsAgainstTheLog()
    {
        const bool failure_logged =
            std::any_of(events.test_log.begin(), events.test_log.end(), [](const TestLogEntry &e) {
                return (e.kind == TestLogEntry::Kind::Result && e.code != CMD_OK) ||
                       isNote(e, view_str::DEV_LOSE_STR);
            });
        const bool stop_noted =
            std::any_of(events.test_log.begin(), events.test_log.end(), [](const TestLogEntry &e) {
                return isNote(e, view_str::TEST_USER_STOP_STR);
            });
        bool any_failed = false;
        for (const RunResult &r : events.results) {
            if (r.outcome == Outcome::Failed) {
                any_failed = true;
                if (r.failed_step.isEmpty() || r.reason.isEmpty()) {
                    fail("a failed record names no step or reason");
                }
            }
            if (r.tx_end_report == true &&
                (r.outcome != Outcome::Completed || !r.tx_packets.has_value())) {
                fail("an end report in a record that did not complete with its count");
            }
            if (r.tx_packets && r.tx_end_report != true) {
                fail("packets in a record without the board's end report");
            }
        }
        if (any_failed != failure_logged) {
            fail(any_failed ? "a failed record without a failure in the log"
                            : "a failure in the log but no failed record");
        }
        const RunResult last = finalRecord();
        if (stop_noted && last.outcome == Outcome::Completed) {
            fail("the log says stopped by the user, the record completed");
        }
        if (confirmed && last.outcome == Outcome::Stopped && !stop_noted) {
            fail("the record says stopped, the log does not");
        }
    }

    void checkTheBoard()
    {
        const RunResult last = finalRecord();
        if (unplugged_ms >= 0) {
            // A test that was still working when the board went is failed, and soon.
            if (last.outcome == Outcome::Completed && plan.open_ended &&
                !last.record_id.isEmpty() && ended_ms > unplugged_ms) {
                fail("an open-ended test outlived its board");
            }
            if (ended_ms - unplugged_ms > LOSS_LIMIT_MS) {
                fail("the loss took " + std::to_string(ended_ms - unplugged_ms) +
                     " ms to end the run");
            }
            return;
        }
        if (last.board_state == BoardState::Unreachable) {
            fail("the record says the board was gone, it never was");
        }
        const SimBoard::RadioState radio = board->radioState();
        const bool transmitting =
            radio.activity == Activity::BtTransmit || radio.activity == Activity::Rf24gTransmit;
        if (last.board_state == BoardState::Idle && radio.activity != Activity::Idle) {
            fail("the record says idle, the board is busy (activity " +
                 std::to_string(int(radio.activity)) + ")");
        }
        if (last.board_state == BoardState::Working &&
            !(last.outcome == Outcome::Stopped && confirmed &&
              (transmitting || radio.activity == Activity::Idle))) {
            fail("the board was left working, not a stopped counted transmission");
        }
        const std::vector<ByteList> frames = board->receivedFrames();
        if (last.outcome == Outcome::Failed && !frames.empty()) {
            const ByteList &f = frames.back();
            const bool bt = plan.settings.family == EngineSettings::Family::Bluetooth;
            const bool end_command = bt ? f.size() >= 5 && f[3] == 0x1F && f[4] == 0x20
                                        : f.size() >= 4 && f[2] == 0x1A && f[3] == 0x00;
            if (!end_command) {
                fail("a failed run's last frame is not the end command: " +
                     FunBase::getHexStr(f).toStdString() + ", failed at " +
                     last.failed_step.toStdString() + ": " + last.reason.toStdString());
            }
        }
    }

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

// A campaign's figures.
struct Tally
{
    int runs = 0;
    int faults = 0;
    int unplugged = 0;
    std::map<Outcome, int> outcomes;
    std::vector<std::string> failures;

    void add(const EngineRun &run)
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

// Runs count seeded trials on lanes at once; each trial is boards_per_trial engines on as many
// boards of one backend, started together, the first faulty.
void runCampaign(std::uint32_t first_seed, int count, int boards_per_trial, Tally &tally)
{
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
        std::vector<std::unique_ptr<EngineRun>> trial;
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
            lane.trial.push_back(
                std::make_unique<EngineRun>(seed, drawPlan(seed * 7919u + std::uint32_t(b), faulty),
                                            lane.sim, lane.boards[std::size_t(b)]));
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
                            [](const std::unique_ptr<EngineRun> &run) { return run->over(); });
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
}

TEST(FaultCampaign, OneBoardBothFamiliesEveryMode)
{
    QElapsedTimer timer;
    timer.start();
    Tally tally;
    runCampaign(1, SINGLE_RUNS, 1, tally);
    tally.report("one board");
    std::cout << "one board: " << timer.elapsed() << " ms\n";
}

// Three engines on three boards at once, faults on one: the others complete untouched.
TEST(FaultCampaign, ThreeEnginesOnThreeBoardsFaultsOnOne)
{
    QElapsedTimer timer;
    timer.start();
    Tally tally;
    runCampaign(100001, TRIPLE_RUNS, 3, tally);
    tally.report("three boards");
    std::cout << "three boards: " << timer.elapsed() << " ms\n";
}

} // namespace
