/*
 * Tests the 2.4G family end to end on the fixture's simulated board. It covers each mode's frames
 * and its end record, a receive ended by unplugging, and a receive stopped after confirmation.
 * Each test starts a run, waits on EngineEvents, and compares the commands the board received,
 * read through rf24gCommands, with the expected sequence.
 */
#include "EngineFixture.h"

#include <QString>

namespace {

using Outcome = RunResult::Outcome;

class Rf24gEngine : public EngineFixture
{
};

TEST_F(Rf24gEngine, SequencesSendTheirFramesAndRecordTheRun)
{
    struct Case
    {
        const char *name;
        int mode;
        std::function<void(Rf24gSettings &)> adjust;
        std::vector<int> run_frames;
        // Frames of the stop, for a run the board keeps going; empty: the run ends by itself.
        std::vector<int> stop_frames;
        Outcome outcome;
        // The step that failed, compared with the record's failed_step; it is empty for a
        // completed run.
        QString failed_step;
    };
    // The out-of-range carrier case expects no frames at all. The run fails at "Carrier Command"
    // before RF_START is sent.
    const Case cases[] = {
        {"carrier",
         Rf24gSettings::CARRIER_MODE,
         [](Rf24gSettings &) {},
         {RF_START, RF_CARRIER},
         {RF_END},
         Outcome::Completed,
         QString()},
        {"hop",
         Rf24gSettings::HOP_MODE,
         [](Rf24gSettings &) {},
         {RF_START, RF_HOP},
         {RF_END},
         Outcome::Completed,
         QString()},
        {"counted transmit",
         Rf24gSettings::TX_MODE,
         [](Rf24gSettings &s) { s.tx_count = 100; },
         {RF_START, RF_TX},
         {},
         Outcome::Completed,
         QString()},
        {"receive",
         Rf24gSettings::RX_MODE,
         [](Rf24gSettings &s) { s.rx_wait = 1; },
         {RF_START, RF_RX, RF_END},
         {},
         Outcome::Completed,
         QString()},
        {"carrier channel out of range",
         Rf24gSettings::CARRIER_MODE,
         [](Rf24gSettings &s) { s.carrier_channel = 79; },
         {},
         {},
         Outcome::Failed,
         QStringLiteral("Carrier Command")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh engine, events and board records, so frames and ends from the
        // previous case cannot count.
        board->clearRecords();
        events = EngineEvents();
        engine = makeEngine(events);
        openBoard(*engine, *board);
        EngineSettings settings = rf24g(c.mode);
        c.adjust(settings.rf24g);
        ASSERT_TRUE(engine->start(settings));
        // For a run the board keeps going, the test waits for its frames and for idle threads. It
        // then stops without a question, because stopNeedsQuestion must be false here, and the
        // stop must add RF_END.
        if (!c.stop_frames.empty()) {
            ASSERT_TRUE(waitFor([&] { return rf24gCommands(*board) == c.run_frames; }));
            ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
            EXPECT_FALSE(engine->stopNeedsQuestion());
            engine->stop();
        }
        ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
        // The expected frames are the run's frames followed by the stop's, if any.
        std::vector<int> frames = c.run_frames;
        frames.insert(frames.end(), c.stop_frames.begin(), c.stop_frames.end());
        EXPECT_EQ(rf24gCommands(*board), frames);
        const RunResult &result = events.ended.front();
        EXPECT_EQ(result.outcome, c.outcome) << result.reason.toStdString();
        EXPECT_EQ(result.failed_step, c.failed_step);
        EXPECT_EQ(result.family, RunResult::Family::Rf24g);
        EXPECT_EQ(result.mode, c.mode);
        // The receive target is 1000 and the percent is count / 1000 x 100; for example, 950 read
        // gives 95. The last count-down figure, -1, is the cleared marker.
        if (c.mode == Rf24gSettings::RX_MODE) {
            ASSERT_TRUE(result.rx_count.has_value());
            EXPECT_EQ(result.rx_target, 1000);
            ASSERT_TRUE(result.rx_percent.has_value());
            EXPECT_DOUBLE_EQ(*result.rx_percent, *result.rx_count / 1000.0 * 100);
            EXPECT_FALSE(events.count_down.empty());
            EXPECT_EQ(events.count_down.back(), -1);
        }
        if (c.mode == Rf24gSettings::TX_MODE) {
            // A counted transmit must record all 100 packets and the board's end report.
            EXPECT_EQ(result.tx_packets, 100);
            EXPECT_EQ(result.tx_end_report, true);
        }
    }
}

TEST_F(Rf24gEngine, ReceiveCountDownEndsAsALossWhenTheBoardIsUnplugged)
{
    EngineSettings settings = rf24g(Rf24gSettings::RX_MODE);
    // rx_wait 99999 at full time scale keeps the receive going far past the three-second wait, so
    // only the unplug can end it. No RF_END is expected because the board is gone.
    settings.rf24g.rx_wait = 99999;
    settings.time_scale = 1.0;
    ASSERT_TRUE(engine->start(settings));
    ASSERT_TRUE(waitFor([&] { return !events.count_down.empty(); }));
    board->unplug();
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }, 3000));
    EXPECT_EQ(events.ended.front().outcome, Outcome::Failed);
    EXPECT_EQ(events.ended.front().reason, QStringLiteral("Board lost"));
    EXPECT_EQ(rf24gCommands(*board), (std::vector<int>{RF_START, RF_RX}));
    EXPECT_FALSE(engine->isRunning());
}

// A long receive needs a question before stopping. Confirming it must still send RF_END, read the
// count, end as Stopped and leave a note as the last log entry.
TEST_F(Rf24gEngine, ConfirmedStopOfAReceiveReadsTheCountAndEndsAsStopped)
{
    EngineSettings settings = rf24g(Rf24gSettings::RX_MODE);
    settings.rf24g.rx_wait = 99999;
    ASSERT_TRUE(engine->start(settings));
    ASSERT_TRUE(waitFor([&] { return !events.count_down.empty(); }));
    EXPECT_TRUE(engine->stopNeedsQuestion());
    engine->setStopQuestionOpen(true);
    engine->confirmStop();
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty() && !engine->threadsRunning(); }));
    EXPECT_EQ(rf24gCommands(*board), (std::vector<int>{RF_START, RF_RX, RF_END}));
    EXPECT_EQ(events.ended.front().outcome, Outcome::Stopped);
    EXPECT_TRUE(events.ended.front().rx_count.has_value());
    EXPECT_EQ(events.test_log.back().kind, TestLogEntry::Kind::Note);
}

} // namespace
