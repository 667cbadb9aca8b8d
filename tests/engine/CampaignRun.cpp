/*
 * Runs one drawn plan against a simulated board and checks what the engine produced. start()
 * replugs and resets the board, builds an RfEngine on the shared backend, notes when runEnded
 * first fires, opens the board, sets the plan's random faults, starts the run and schedules the
 * plan's action. The caller polls over(), then calls check(), which runs the event, log-shape,
 * record and board checks in turn, and finish() to drop the engine. Each failed check appends one
 * line to failures, naming the seed and the state of the run.
 */
#include "CampaignRun.h"

#include "CommandResult.h"
#include "fun/FunBase.h"
#include "language/view_str.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

using Outcome = RunResult::Outcome;
using BoardState = RunResult::BoardState;
using Activity = SimBoard::Activity;

} // namespace

CampaignRun::CampaignRun(std::uint32_t seed, const CampaignPlan &plan,
                         std::shared_ptr<SimBackend> sim, std::shared_ptr<SimBoard> board)
    : seed(seed), plan(plan), sim(std::move(sim)), board(std::move(board))
{}

bool CampaignRun::start()
{
    clock.start();
    // A fresh board: nothing left of the trial before (a late report still on its way).
    board->clearFaults();
    board->unplug();
    board->plug();
    engine = std::make_unique<RfEngine>(sim);
    events.listen(*engine, &context);
    // Only the first runEnded sets ended_ms; checkEvents reports any extra ones.
    QObject::connect(engine.get(), &RfEngine::runEnded, &context, [this] {
        if (ended_ms < 0) {
            ended_ms = clock.elapsed();
        }
    });
    if (!engine->openDevice(board->identity().path).ok) {
        fail("the board did not open");
        // ended_ms 0 makes over() true at once, and check() returns early because started stays
        // false.
        ended_ms = 0;
        return false;
    }
    // Records are cleared after the open so the board's frames are the run's alone, and random
    // faults are set after it so the open is never faulted.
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
    if (plan.action != CampaignPlan::Action::None) {
        // Tied to context, so the action is dropped if context is gone before it fires.
        QTimer::singleShot(plan.action_ms, &context, [this] { act(); });
    }
    return true;
}

bool CampaignRun::over() const
{
    // Over once the run ended and its threads stopped, or past RUN_LIMIT_MS in any case; check()
    // tells the two apart by ended_ms.
    return (ended_ms >= 0 && !engine->threadsRunning()) || clock.elapsed() > RUN_LIMIT_MS;
}

void CampaignRun::check()
{
    if (!started) {
        return;
    }
    // A run that never ended is reported and stopped; the other checks are skipped as there is no
    // record.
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
    // Without faults, an open-ended run is stopped only after its threads finish (see act), so
    // anything but Completed is a failure.
    if (!plan.faults && finalRecord().outcome != Outcome::Completed) {
        fail("a board without faults did not complete: " + finalRecord().failed_step.toStdString() +
             " " + finalRecord().reason.toStdString());
    }
}

void CampaignRun::finish()
{
    engine.reset();
}

RunResult CampaignRun::finalRecord() const
{
    // A default record when no run ended, so fail() can still describe the run.
    return events.ended.empty() ? RunResult() : events.ended[0];
}

void CampaignRun::fail(const std::string &what)
{
    const RunResult last = finalRecord();
    std::ostringstream line;
    // Seed, mode and board path let the run be drawn again; outcome and board state are printed as
    // ints, then the event order.
    line << "seed " << seed << " (" << plan.mode << ", board " << board->identity().path.constData()
         << "): " << what << "; record: outcome " << int(last.outcome) << " at "
         << last.failed_step.toStdString() << " (" << last.reason.toStdString() << "), board "
         << int(last.board_state) << "; events " << events.order;
    failures.push_back(line.str());
}

void CampaignRun::act()
{
    if (plan.action == CampaignPlan::Action::Unplug) {
        // The unplug time is kept only while the run is going, so a loss after the end is not
        // timed.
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
    // The question dialog is acted out: marked open, then confirmed; confirmed later lets the
    // record checks expect the user-stop note.
    if (engine->stopNeedsQuestion()) {
        confirmed = true;
        engine->setStopQuestionOpen(true);
        engine->confirmStop();
    } else {
        engine->stop();
    }
}

void CampaignRun::checkEvents()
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
    // After sorting, unique finds any record id handed on twice.
    if (std::unique(ids.begin(), ids.end()) != ids.end()) {
        fail("a record was handed on twice");
    }
    // After the last 'd' in the event order an 'x' must follow somewhere; an order with no 'd'
    // passes.
    const std::size_t last_tick = events.order.find_last_of('d');
    if (last_tick != std::string::npos && events.order.find('x', last_tick) == std::string::npos) {
        fail("the count-down was left showing");
    }
}

// True for a note whose first line has a span with this text key; spans without a key are skipped.
bool CampaignRun::isNote(const TestLogEntry &entry, const char *key)
{
    return entry.kind == TestLogEntry::Kind::Note && !entry.lines.isEmpty() &&
           std::any_of(entry.lines[0].begin(), entry.lines[0].end(), [key](const LogSpan &s) {
               return s.text_key != nullptr && std::strcmp(s.text_key, key) == 0;
           });
}

void CampaignRun::checkLogShape()
{
    // open is true between a command and its result; refused lets a result follow a refusal note
    // without a command, as a refused setting logs.
    bool open = false;
    bool refused = false;
    QString last_time;
    for (std::size_t i = 0; i < events.test_log.size(); ++i) {
        const TestLogEntry &e = events.test_log[i];
        if (!e.time.isEmpty()) {
            // Times are compared as strings, so their format must sort in time order; entries
            // without a time are skipped.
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
            // The user-stop note must be the very last entry.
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

void CampaignRun::checkRecordsAgainstTheLog()
{
    // A result with a code other than CMD_OK, or a device-lost note; it must appear exactly when
    // some record failed.
    const bool failure_logged =
        std::any_of(events.test_log.begin(), events.test_log.end(), [](const TestLogEntry &e) {
            return (e.kind == TestLogEntry::Kind::Result && e.code != CMD_OK) ||
                   isNote(e, view_str::DEV_LOSE_STR);
        });
    const bool stop_noted =
        std::any_of(events.test_log.begin(), events.test_log.end(),
                    [](const TestLogEntry &e) { return isNote(e, view_str::TEST_USER_STOP_STR); });
    bool any_failed = false;
    for (const RunResult &r : events.results) {
        if (r.outcome == Outcome::Failed) {
            any_failed = true;
            if (r.failed_step.isEmpty() || r.reason.isEmpty()) {
                fail("a failed record names no step or reason");
            }
        }
        // An end report needs a completed record with a packet count, and a count needs the
        // report.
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
    // A user-stop note never goes with a Completed record; a Stopped record needs the note only
    // when this run confirmed a stop.
    if (stop_noted && last.outcome == Outcome::Completed) {
        fail("the log says stopped by the user, the record completed");
    }
    if (confirmed && last.outcome == Outcome::Stopped && !stop_noted) {
        fail("the record says stopped, the log does not");
    }
}

void CampaignRun::checkTheBoard()
{
    const RunResult last = finalRecord();
    if (unplugged_ms >= 0) {
        // A test that was still working when the board went is failed, and soon.
        if (last.outcome == Outcome::Completed && plan.open_ended && !last.record_id.isEmpty() &&
            ended_ms > unplugged_ms) {
            fail("an open-ended test outlived its board");
        }
        // The loss delay is ended_ms minus unplugged_ms, bounded by LOSS_LIMIT_MS.
        if (ended_ms - unplugged_ms > LOSS_LIMIT_MS) {
            fail("the loss took " + std::to_string(ended_ms - unplugged_ms) + " ms to end the run");
        }
        return;
    }
    // Without an unplug the board was always reachable.
    if (last.board_state == BoardState::Unreachable) {
        fail("the record says the board was gone, it never was");
    }
    const SimBoard::RadioState radio = board->radioState();
    // A counted transmission stopped by the user keeps its board: sending its packets, done
    // with them, or (stopped before its transmit command) in the 2.4G test mode.
    const bool left_to_itself =
        radio.activity == Activity::BtTransmit || radio.activity == Activity::Rf24gTransmit ||
        radio.activity == Activity::Rf24gStarted || radio.activity == Activity::Idle;
    if (last.board_state == BoardState::Idle && radio.activity != Activity::Idle) {
        fail("the record says idle, the board is busy (activity " +
             std::to_string(int(radio.activity)) + ")");
    }
    // Working is allowed only after a confirmed user stop that left the radio in one of the four
    // activities above.
    if (last.board_state == BoardState::Working &&
        !(last.outcome == Outcome::Stopped && confirmed && left_to_itself)) {
        fail("the board was left working, not a stopped counted transmission");
    }
    const std::vector<ByteList> frames = board->receivedFrames();
    if (last.outcome == Outcome::Failed && !frames.empty()) {
        const ByteList &f = frames.back();
        const bool bt = plan.settings.family == EngineSettings::Family::Bluetooth;
        // The last frame of a failed run must hold the family's end command bytes at these
        // positions; a run that sent nothing is not checked.
        const bool end_command = bt ? f.size() >= 5 && f[3] == 0x1F && f[4] == 0x20
                                    : f.size() >= 4 && f[2] == 0x1A && f[3] == 0x00;
        if (!end_command) {
            fail("a failed run's last frame is not the end command: " +
                 FunBase::getHexStr(f).toStdString() + ", failed at " +
                 last.failed_step.toStdString() + ": " + last.reason.toStdString());
        }
    }
}
