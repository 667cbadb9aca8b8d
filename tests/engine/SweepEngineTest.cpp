#include "EngineFixture.h"
#include "language/view_str.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

using Outcome = RunResult::Outcome;

class SweepEngine : public EngineFixture
{
protected:
    // The channel byte of every frame the board got that starts with prefix (the channel
    // follows the prefix directly in the Bluetooth commands; the 2.4G ones carry the
    // frequency in MHz, low byte first).
    static std::vector<int> channelsSent(const SimBoard &sim_board, const ByteList &prefix,
                                         bool as_frequency)
    {
        std::vector<int> channels;
        for (const ByteList &frame : sim_board.receivedFrames()) {
            if (frame.size() > prefix.size() + 1 &&
                std::equal(prefix.begin(), prefix.end(), frame.begin())) {
                const std::size_t at = prefix.size();
                channels.push_back(as_frequency ? (frame[at] | (frame[at + 1] << 8)) - 2402
                                                : frame[at]);
            }
        }
        return channels;
    }

    // The channel lines the sweep wrote into the test log, and whether any entry after the
    // first emptied the pane.
    void expectChannelLines(int count) const
    {
        int lines = 0;
        bool cleared_later = false;
        for (std::size_t i = 0; i < events.test_log.size(); ++i) {
            const TestLogEntry &entry = events.test_log[i];
            cleared_later |= i > 0 && entry.clear;
            if (entry.kind == TestLogEntry::Kind::Note && !entry.lines.isEmpty() &&
                entry.lines[0][0].text_key != nullptr &&
                std::strcmp(entry.lines[0][0].text_key, view_str::SWEEP_CHANNEL_LOG_STR) == 0) {
                ++lines;
            }
        }
        EXPECT_EQ(lines, count);
        EXPECT_FALSE(cleared_later) << "a later channel emptied the log";
    }

    static std::vector<int> channelsOf(const std::vector<RunResult> &results)
    {
        std::vector<int> channels;
        for (const RunResult &r : results) {
            channels.push_back(r.channel.value_or(-1));
        }
        return channels;
    }
};

// Each channel is a complete run with its own record: channel and frequency of the band, the
// measured value, in the order asked; the sweep ends once.
TEST_F(SweepEngine, EveryChannelIsARunOfItsOwn)
{
    struct Case
    {
        const char *name;
        EngineSettings settings;
        QVector<int> channels;
        std::vector<int> frequencies;
        // The prefix of the frame that carries the channel, and whether it carries it as MHz.
        ByteList channel_frame;
        bool as_frequency;
    };
    EngineSettings bt_rx = bluetooth(BluetoothSettings::RX_MODE);
    EngineSettings bt_tx = bluetooth(BluetoothSettings::TX_MODE);
    bt_tx.bluetooth.tx_pk_num = 10;
    EngineSettings rf_rx = rf24g(Rf24gSettings::RX_MODE);
    rf_rx.rf24g.rx_wait = 1;
    EngineSettings rf_carrier = rf24g(Rf24gSettings::CARRIER_MODE);
    const Case cases[] = {
        {"bluetooth receive",
         bt_rx,
         {0, 39, 12},
         {2402, 2480, 2426},
         {0x0A, 0x30, 0x01, 0x33, 0x20, 0x03},
         false},
        {"bluetooth counted transmit",
         bt_tx,
         {5, 6},
         {2412, 2414},
         {0x0A, 0x30, 0x01, 0x34, 0x20, 0x04},
         false},
        {"2.4G receive", rf_rx, {0, 40, 78}, {2402, 2442, 2480}, {0x0A, 0x31, 0x1D}, true},
        {"2.4G carrier", rf_carrier, {1, 77}, {2403, 2479}, {0x0A, 0x31, 0x1B}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events = EngineEvents();
        engine = makeEngine(events);
        openBoard(*engine, *board);
        EngineSettings s = c.settings;
        s.sweep_channels = c.channels;
        s.sweep_dwell_ms = 50;
        ASSERT_TRUE(engine->start(s));
        ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }, 20000));
        ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
        QCoreApplication::processEvents();

        ASSERT_EQ(events.results.size(), std::size_t(c.channels.size()));
        EXPECT_EQ(events.ended.size(), 1u);
        EXPECT_FALSE(engine->isRunning());
        EXPECT_EQ(channelsOf(events.results),
                  std::vector<int>(c.channels.begin(), c.channels.end()));
        std::vector<QString> ids;
        for (std::size_t i = 0; i < events.results.size(); ++i) {
            const RunResult &r = events.results[i];
            EXPECT_EQ(r.frequency_mhz, c.frequencies[i]);
            EXPECT_EQ(r.outcome, Outcome::Completed) << r.reason.toStdString();
            ids.push_back(r.record_id);
            if (s.family == EngineSettings::Family::Bluetooth &&
                s.bluetooth.rf_mode == BluetoothSettings::RX_MODE) {
                EXPECT_TRUE(r.rx_count.has_value()) << "the dwell ends with the count";
            }
            if (s.family == EngineSettings::Family::Rf24g &&
                s.rf24g.rf_mode == Rf24gSettings::RX_MODE) {
                EXPECT_TRUE(r.rx_percent.has_value());
            }
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a record id twice";
        EXPECT_EQ(events.ended[0].record_id, events.results.back().record_id);
        EXPECT_EQ(channelsSent(*board, c.channel_frame, c.as_frequency),
                  std::vector<int>(c.channels.begin(), c.channels.end()));
        expectChannelLines(c.channels.size());
        engine.reset();
        board->clearRecords();
    }
}

// The board is ended on each channel before the next one starts: a carrier sweep sends
// Reset, power, tone for a channel and the closing Reset before the next channel's.
TEST_F(SweepEngine, ATestWithoutAnEndIsEndedBeforeTheNextChannel)
{
    EngineSettings s = bluetooth(BluetoothSettings::CARRIER_MODE);
    s.sweep_channels = {3, 4};
    s.sweep_dwell_ms = 50;
    ASSERT_TRUE(engine->start(s));
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
    const std::vector<int> expected = {OP_RESET, OP_TX_POWER, OP_TONE, OP_RESET,
                                       OP_RESET, OP_TX_POWER, OP_TONE, OP_RESET};
    EXPECT_EQ(hciOpcodes(*board), expected);
}

// A stop ends the sweep: the channels finished before it keep their records, the channel it
// cut short gets one record, nothing more is sent or recorded afterwards.
TEST_F(SweepEngine, StopMidSweepKeepsTheFinishedChannels)
{
    EngineSettings s = bluetooth(BluetoothSettings::CARRIER_MODE);
    for (int c = 0; c <= 39; ++c) {
        s.sweep_channels.append(c);
    }
    s.sweep_dwell_ms = 200;
    ASSERT_TRUE(engine->start(s));
    ASSERT_TRUE(waitFor([&] { return events.results.size() >= 2; }));
    engine->stop();
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
    ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
    QCoreApplication::processEvents();
    const std::size_t sent = board->receivedFrames().size();

    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(events.ended.size(), 1u);
    ASSERT_GE(events.results.size(), 2u);
    ASSERT_LT(events.results.size(), 40u);
    for (std::size_t i = 0; i < events.results.size(); ++i) {
        EXPECT_EQ(events.results[i].channel, int(i)) << "channels in order, none twice";
    }
    EXPECT_EQ(events.results[0].outcome, Outcome::Completed);
    EXPECT_EQ(events.ended[0].record_id, events.results.back().record_id);

    QTest::qWait(3 * s.sweep_dwell_ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(board->receivedFrames().size(), sent) << "the sweep went on after the stop";
    EXPECT_EQ(events.ended.size(), 1u);
}

// A receive sweep stopped through the stop question reads the current channel's count and
// goes no further.
TEST_F(SweepEngine, ConfirmedStopOfA24gReceiveSweep)
{
    EngineSettings s = rf24g(Rf24gSettings::RX_MODE);
    s.rf24g.rx_wait = 1;
    s.sweep_channels = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(engine->start(s));
    ASSERT_TRUE(waitFor([&] { return events.results.size() >= 1; }));
    ASSERT_TRUE(engine->stopNeedsQuestion());
    engine->confirmStop();
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
    ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
    QCoreApplication::processEvents();

    ASSERT_LT(events.results.size(), 6u);
    EXPECT_EQ(events.results.back().outcome, Outcome::Stopped);
    const std::vector<int> commands = rf24gCommands(*board);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), RF_RX),
              std::count(commands.begin(), commands.end(), RF_END))
        << "every channel's receive ends with one end command";
}

// The stop question pauses the receive count-down of whichever channel is counting, also
// after the first channel.
TEST_F(SweepEngine, StopQuestionPausesALaterChannelsCountDown)
{
    EngineSettings s = rf24g(Rf24gSettings::RX_MODE);
    s.rf24g.rx_wait = 10; // two seconds at the fixture's time scale
    s.sweep_channels = {0, 1};
    ASSERT_TRUE(engine->start(s));
    ASSERT_TRUE(waitFor([&] { return events.results.size() == 1; }, 10000));
    engine->setStopQuestionOpen(true);
    QTest::qWait(3000);
    EXPECT_EQ(events.results.size(), 1u) << "the count-down went on under the question";
    engine->setStopQuestionOpen(false);
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }, 10000));
    EXPECT_EQ(channelsOf(events.results), (std::vector<int>{0, 1}));
}

// Auto-open mode sweeps each board that arrives, one record per channel.
TEST_F(SweepEngine, AutoOpenSweepsEachBoard)
{
    engine->closeDevice();
    EngineSettings s = bluetooth(BluetoothSettings::CARRIER_MODE);
    s.usb_vid = 0x046D;
    s.usb_pid = 0xC077;
    s.usb_filter = QStringLiteral("&MI_02");
    s.sweep_channels = {10, 20};
    s.sweep_dwell_ms = 50;
    engine->startAutoOpen(s);
    ASSERT_TRUE(waitFor([&] { return events.results.size() == 2; }));
    EXPECT_EQ(channelsOf(events.results), (std::vector<int>{10, 20}));
    EXPECT_FALSE(events.results[1].mac.isEmpty());
    engine->stopAutoOpen();
    ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(events.results.size(), 2u);
    EXPECT_TRUE(events.ended.empty()) << "auto-open mode has no end of a run";
}

// The hop test covers the band by itself: a channel list gives one ordinary run.
TEST_F(SweepEngine, HopTestIgnoresTheChannelList)
{
    EngineSettings s = rf24g(Rf24gSettings::HOP_MODE);
    s.sweep_channels = {0, 1, 2};
    ASSERT_TRUE(engine->start(s));
    ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
    EXPECT_TRUE(engine->isRunning()) << "the board hops until Stop";
    engine->stop();
    ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
    EXPECT_EQ(events.results.size(), 1u);
    EXPECT_EQ(rf24gCommands(*board), (std::vector<int>{RF_START, RF_HOP, RF_END}));
}

} // namespace
