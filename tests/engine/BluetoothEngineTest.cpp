/*
 * Drives the RF engine's Bluetooth modes against a simulated board and checks the HCI opcodes the
 * board got, the run records and the logs. Each case builds a fresh engine with the EngineFixture
 * helpers (makeEngine, openBoard, bluetooth) and starts it. For a run the board keeps going, the
 * test waits until the set-up opcodes are in and the engine's threads are idle, then calls stop.
 * Other tests stop at each set-up step, read an RX count during the set-up, confirm a stop through
 * the question path, and check the LE end wait derived from PHY, data length and packet count.
 */
#include "CommandResult.h"
#include "EngineFixture.h"

#include <QString>

namespace {

using Outcome = RunResult::Outcome;

class BluetoothEngine : public EngineFixture
{
};

// The four opcodes a Bluetooth transmit set-up sends, in order; the stop test walks them one by
// one and the confirmed-stop test waits for exactly these.
const std::vector<int> TX_SETUP{OP_RESET, OP_TX_POWER, OP_PACKET_COUNT, OP_LE_TX};

TEST_F(BluetoothEngine, SequencesSendTheirFramesAndRecordTheRun)
{
    // One table row: a mode, a tweak to the default settings, the opcodes expected while running
    // and after the stop, and the outcome with the step a failure must name.
    struct Case
    {
        const char *name;
        int mode;
        // Applied to settings.bluetooth after bluetooth(mode) has filled in the defaults, so each
        // case states only what it changes.
        std::function<void(BluetoothSettings &)> adjust;
        // Frames of the run; then, for a run the board keeps going, of the stop.
        std::vector<int> run_frames;
        std::vector<int> stop_frames;
        Outcome outcome;
        QString failed_step;
    };
    // With tx_cont = 2 the transmit set-up runs twice, giving eight opcodes; the 70000 packet
    // count and channel 40 are refused before any frame, so both frame lists stay empty.
    const Case cases[] = {
        {"counted transmit, twice",
         BluetoothSettings::TX_MODE,
         [](BluetoothSettings &s) { s.tx_cont = 2; },
         {OP_RESET, OP_TX_POWER, OP_PACKET_COUNT, OP_LE_TX, OP_RESET, OP_TX_POWER, OP_PACKET_COUNT,
          OP_LE_TX},
         {},
         Outcome::Completed,
         QString()},
        {"keep-sending transmit",
         BluetoothSettings::TX_MODE,
         [](BluetoothSettings &s) { s.tx_pk_num = 0; },
         TX_SETUP,
         {OP_LE_END},
         Outcome::Completed,
         QString()},
        {"receive with RSSI",
         BluetoothSettings::RX_MODE,
         [](BluetoothSettings &) {},
         {OP_RESET, OP_LE_RX},
         {OP_LE_END, OP_RSSI},
         Outcome::Completed,
         QString()},
        {"carrier",
         BluetoothSettings::CARRIER_MODE,
         [](BluetoothSettings &) {},
         {OP_RESET, OP_TX_POWER, OP_TONE},
         {OP_RESET},
         Outcome::Completed,
         QString()},
        {"packet count the command refuses",
         BluetoothSettings::TX_MODE,
         [](BluetoothSettings &s) { s.tx_pk_num = 70000; },
         {},
         {},
         Outcome::Failed,
         QStringLiteral("Tx Packet Count Command")},
        {"channel the command refuses",
         BluetoothSettings::CARRIER_MODE,
         [](BluetoothSettings &s) { s.carrier_channel = 40; },
         {},
         {},
         Outcome::Failed,
         QStringLiteral("Carrier Command")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A cleared board record, a new event sink and a new engine per case keep the frames and
        // events of one case out of the next one's comparison.
        board->clearRecords();
        events = EngineEvents();
        engine = makeEngine(events);
        openBoard(*engine, *board);
        EngineSettings settings = bluetooth(c.mode);
        c.adjust(settings.bluetooth);
        ASSERT_TRUE(engine->start(settings));
        // Empty stop_frames marks a run that ends by itself; otherwise the test waits for the
        // exact run opcodes and then for idle threads, so stop() hits a running but quiet engine
        // and its frames come after all run frames.
        if (c.stop_frames.empty()) {
            ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return hciOpcodes(*board) == c.run_frames; }));
            ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
            EXPECT_TRUE(engine->isRunning());
            engine->stop();
            // stop() must clear isRunning at once, before the ended event arrives.
            EXPECT_FALSE(engine->isRunning());
            ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
        }
        // Expected traffic is the run frames followed by the stop frames, e.g. TX_SETUP then
        // OP_LE_END for the keep-sending transmit.
        std::vector<int> frames = c.run_frames;
        frames.insert(frames.end(), c.stop_frames.begin(), c.stop_frames.end());
        EXPECT_EQ(hciOpcodes(*board), frames);

        // Each repetition of a counted transmission is a test of its own.
        const std::size_t tests = c.run_frames.size() == 8 ? 2 : 1;
        // One ended event per run, but one result per repetition: two for the counted case, the
        // only one with eight run frames.
        ASSERT_EQ(events.ended.size(), 1u);
        ASSERT_EQ(events.results.size(), tests);
        const RunResult &result = events.ended.front();
        // The ended event carries the id of the last record handed on.
        EXPECT_EQ(result.record_id, events.results.back().record_id);
        EXPECT_EQ(result.outcome, c.outcome) << result.reason.toStdString();
        EXPECT_EQ(result.failed_step, c.failed_step);
        EXPECT_EQ(result.family, RunResult::Family::Bluetooth);
        EXPECT_EQ(result.mode, c.mode);
        EXPECT_EQ(result.device_path, QString::fromLatin1(board->identity().path));
        EXPECT_FALSE(result.mac.isEmpty());
        EXPECT_LE(result.start_time, result.end_time);
        // The parameters echo the count actually used, so a refused 70000 is still recorded as
        // 70000.
        EXPECT_EQ(result.parameters.value(QStringLiteral("BLUETOOTH_TX_PK_N")).toInt(),
                  settings.bluetooth.tx_pk_num);
        if (c.outcome == Outcome::Failed) {
            // Nothing went out, and the test log says why.
            EXPECT_EQ(result.reason, QStringLiteral("Parameter out of range"));
            ASSERT_FALSE(events.test_log.empty());
            EXPECT_EQ(events.test_log.back().code, CMD_SEND_FAIL);
            EXPECT_TRUE(events.comm_log.empty());
        }
        if (c.mode == BluetoothSettings::RX_MODE) {
            EXPECT_TRUE(result.rx_count.has_value());
            EXPECT_TRUE(result.rssi_dbm.has_value());
        }
        if (c.run_frames.size() == 8) {
            for (const RunResult &repetition : events.results) {
                EXPECT_EQ(repetition.tx_packets, 1000);
                EXPECT_EQ(repetition.tx_end_report, true);
                EXPECT_EQ(repetition.outcome, Outcome::Completed);
            }
            // Distinct ids show the two repetitions were recorded separately.
            EXPECT_NE(events.results[0].record_id, events.results[1].record_id);
        }
    }
}

TEST_F(BluetoothEngine, StopAtEachStepOfTheSetUpSendsLeTestEndLastAndKeepsTheLogsInOrder)
{
    // The 40 ms report delay keeps each set-up step in flight long enough for stop() to land
    // inside it.
    board->setReportDelay(40);
    for (std::size_t step = 1; step <= TX_SETUP.size(); ++step) {
        SCOPED_TRACE(step);
        board->clearRecords();
        events = EngineEvents();
        engine = makeEngine(events);
        openBoard(*engine, *board);
        EngineSettings settings = bluetooth(BluetoothSettings::TX_MODE);
        settings.bluetooth.tx_pk_num = 0;
        ASSERT_TRUE(engine->start(settings));
        // At least step opcodes, since the engine may already have sent the next one when the wait
        // sees the count.
        ASSERT_TRUE(waitFor([&] { return hciOpcodes(*board).size() >= step; }));
        engine->stop();
        ASSERT_TRUE(waitFor([&] { return !events.ended.empty() && !engine->threadsRunning(); }));
        // Lets a late report arrive, so the frames and logs checked below are final.
        QTest::qWait(60);

        const std::vector<int> frames = hciOpcodes(*board);
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames.back(), OP_LE_END);
        // What went out before LE end is a prefix of TX_SETUP: a stop neither skips nor reorders
        // set-up frames.
        EXPECT_TRUE(std::equal(frames.begin(), frames.end() - 1, TX_SETUP.begin()));
        // Only a stop after all four set-up opcodes, five frames in total, counts as Completed; an
        // earlier one is Stopped.
        EXPECT_EQ(events.ended.front().outcome,
                  frames.size() == TX_SETUP.size() + 1 ? Outcome::Completed : Outcome::Stopped);
        // The stop's exchange is the last of both panes.
        ASSERT_GE(events.comm_log.size(), 2u);
        const CommLogEntry &sent = events.comm_log[events.comm_log.size() - 2];
        EXPECT_EQ(sent.kind, CommLogEntry::Kind::Sent);
        EXPECT_EQ(sent.bytes, (ByteList{0x01, 0x1F, 0x20, 0x00}));
        EXPECT_EQ(events.comm_log.back().kind, CommLogEntry::Kind::Received);
        const auto le_end = std::find_if(
            events.test_log.begin(), events.test_log.end(), [](const TestLogEntry &entry) {
                return entry.title == QStringLiteral("[LE Test End Command]");
            });
        ASSERT_NE(le_end, events.test_log.end());
        // The LE end entry is second to last: exactly one entry, its result, follows it.
        EXPECT_EQ(events.test_log.end() - le_end, 2);
    }
}

// readRxCount is called while the receive set-up is still under way; the opcodes checked right
// after show it returns only once the run was ended with LE end and RSSI and set up again, leaving
// the engine running.
TEST_F(BluetoothEngine, ReadRxCountDuringTheSetUpWaitsForIt)
{
    board->setReportDelay(60);
    ASSERT_TRUE(engine->start(bluetooth(BluetoothSettings::RX_MODE)));
    ASSERT_TRUE(waitFor([&] { return !hciOpcodes(*board).empty(); }));
    EXPECT_TRUE(engine->readRxCount());
    EXPECT_EQ(hciOpcodes(*board),
              (std::vector<int>{OP_RESET, OP_LE_RX, OP_LE_END, OP_RSSI, OP_RESET, OP_LE_RX}));
    EXPECT_TRUE(engine->isRunning());
}

TEST_F(BluetoothEngine, ConfirmedStopSaysTheUserStoppedTheRun)
{
    // A real-time board with 60000 packets is still sending when the stop comes, so
    // stopNeedsQuestion is true; the question is marked open before confirmStop as a dialog would.
    board->setTimeScale(1.0);
    EngineSettings settings = bluetooth(BluetoothSettings::TX_MODE);
    settings.bluetooth.tx_pk_num = 60000;
    ASSERT_TRUE(engine->start(settings));
    ASSERT_TRUE(waitFor([&] { return hciOpcodes(*board) == TX_SETUP; }));
    EXPECT_TRUE(engine->stopNeedsQuestion());
    engine->setStopQuestionOpen(true);
    engine->confirmStop();
    EXPECT_FALSE(engine->isRunning());
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
    EXPECT_EQ(events.ended.front().outcome, Outcome::Stopped);
    ASSERT_FALSE(events.test_log.empty());
    const TestLogEntry &last = events.test_log.back();
    EXPECT_EQ(last.kind, TestLogEntry::Kind::Note);
    ASSERT_EQ(last.lines.size(), 1);
    ASSERT_EQ(last.lines.front().size(), 1);
    EXPECT_STREQ(last.lines.front().front().text_key, "TEST_USER_STOP_STR");
}

// Rows give PHY index, data length, packet count and the expected wait in ms; the inputs are
// streamed on a mismatch.
TEST(LeEndWait, LargerOfFiveAirTimesAndTheStandardTransmitTime)
{
    struct Case
    {
        int phy_index;
        int data_len;
        int packets;
        int wait_ms;
    };
    const Case cases[] = {
        {0, 37, 1000, 1880},      {0, 37, 1, 10},
        {1, 255, 30, 159},        // 1064 us x 30 x 5 = 159.6 ms: the fraction is dropped
        {1, 0, 1000, 791},        // 625 us apart: 625 ms x 5/4 + 10 ms, not 220 ms
        {2, 255, 65535, 5583582}, // Coded S=8, about 93 minutes
    };
    for (const Case &c : cases) {
        BluetoothSettings s;
        s.tx_phy = c.phy_index;
        s.tx_data_len = c.data_len;
        s.tx_pk_num = c.packets;
        EXPECT_EQ(RfEngine::leEndWaitMs(s), c.wait_ms)
            << c.phy_index << " " << c.data_len << " " << c.packets;
    }
}

} // namespace
