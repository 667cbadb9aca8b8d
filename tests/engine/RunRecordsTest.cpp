#include "CommandResult.h"
#include "EngineFixture.h"
#include "language/view_str.h"

#include <QString>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Outcome = RunResult::Outcome;

class RunRecords : public EngineFixture
{
protected:
    void restart()
    {
        board->clearRecords();
        board->clearFaults();
        events = EngineEvents();
        engine = makeEngine(events);
        openBoard(*engine, *board);
    }

    void waitForTheEnd()
    {
        ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
        ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
        QCoreApplication::processEvents();
    }

    static bool isUserStopNote(const TestLogEntry &entry)
    {
        return entry.kind == TestLogEntry::Kind::Note && !entry.lines.isEmpty() &&
               entry.lines[0].value(0).text_key != nullptr &&
               std::strcmp(entry.lines[0].value(0).text_key, view_str::TEST_USER_STOP_STR) == 0;
    }
};

// Stop confirmed while the board's end report of a counted transmission arrives: whichever came
// first decides, and record and log tell the same. Completed: the report's count and its
// result line last; stopped: no report in record or log, the stop note last. Nothing of the
// run follows its end.
TEST_F(RunRecords, StopAndTheEndReportCrossingTellOneStory)
{
    struct Family
    {
        const char *name;
        EngineSettings settings;
        int test_command; // the frame after which the board transmits
        QString wait_title;
    };
    EngineSettings bt = bluetooth(BluetoothSettings::TX_MODE);
    bt.bluetooth.tx_pk_num = 40; // 40 x 625 us: the report after 25 ms
    EngineSettings rf = rf24g(Rf24gSettings::TX_MODE);
    rf.rf24g.tx_count = 40; // 40 x 500 us: the report after 20 ms
    rf.rf24g.tx_wait = 1;
    const Family families[] = {
        {"Bluetooth", bt, OP_LE_TX, QStringLiteral("[Wait LE Test End Command]")},
        {"2.4G", rf, RF_TX, QStringLiteral("[Wait End Command]")},
    };
    for (const Family &f : families) {
        const bool is_bt = f.settings.family == EngineSettings::Family::Bluetooth;
        for (int delay_ms = 10; delay_ms <= 40; delay_ms += 2) {
            SCOPED_TRACE(testing::Message() << f.name << ", Stop after " << delay_ms << " ms");
            restart();
            board->setTimeScale(1.0);
            ASSERT_TRUE(engine->start(f.settings));
            ASSERT_TRUE(waitFor([&] {
                const std::vector<int> sent = is_bt ? hciOpcodes(*board) : rf24gCommands(*board);
                return !sent.empty() && sent.back() == f.test_command;
            }));
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            ASSERT_TRUE(engine->stopNeedsQuestion());
            engine->setStopQuestionOpen(true);
            engine->confirmStop();
            waitForTheEnd();
            QTest::qWait(30);

            ASSERT_EQ(events.ended.size(), 1u);
            EXPECT_FALSE(events.eventsAfterTheEnd()) << events.order;
            const RunResult &result = events.ended.front();
            ASSERT_FALSE(events.results.empty());
            EXPECT_EQ(events.results.back().record_id, result.record_id);
            ASSERT_FALSE(events.test_log.empty());
            const TestLogEntry &last = events.test_log.back();
            const bool stop_noted =
                std::any_of(events.test_log.begin(), events.test_log.end(),
                            [](const TestLogEntry &e) { return isUserStopNote(e); });
            if (result.outcome == Outcome::Completed) {
                EXPECT_EQ(result.tx_end_report, true);
                EXPECT_EQ(result.tx_packets, 40);
                EXPECT_FALSE(stop_noted);
                EXPECT_EQ(last.kind, TestLogEntry::Kind::Result);
                EXPECT_EQ(last.code, CMD_OK);
            } else {
                EXPECT_EQ(result.outcome, Outcome::Stopped) << result.reason.toStdString();
                EXPECT_FALSE(result.tx_end_report.has_value());
                EXPECT_FALSE(result.tx_packets.has_value());
                EXPECT_TRUE(isUserStopNote(last));
                // The wait's result never follows its title once the stop took the test.
                const auto wait =
                    std::find_if(events.test_log.begin(), events.test_log.end(),
                                 [&](const TestLogEntry &e) { return e.title == f.wait_title; });
                if (wait != events.test_log.end()) {
                    EXPECT_TRUE(isUserStopNote(*(wait + 1)));
                }
            }
        }
    }
}

// Each repetition of a counted Bluetooth transmission is a record of its own, with the packets
// the board reported; a failed repetition is the last.
TEST_F(RunRecords, EachRepetitionIsARecordAndAFailedOneIsTheLast)
{
    EngineSettings s = bluetooth(BluetoothSettings::TX_MODE);
    s.bluetooth.tx_cont = 5;
    s.bluetooth.tx_pk_num = 200;
    SimBoard::ReplyFault lost;
    lost.drop = true;
    board->faultOnFrame({0x0A, 0x30, 0x01, 0x34, 0x20}, 3, lost);
    ASSERT_TRUE(engine->start(s));
    waitForTheEnd();

    ASSERT_EQ(events.results.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(events.results[i].outcome, Outcome::Completed);
        EXPECT_EQ(events.results[i].tx_packets, 200);
        EXPECT_EQ(events.results[i].tx_end_report, true);
    }
    EXPECT_EQ(events.results[2].outcome, Outcome::Failed);
    EXPECT_FALSE(events.results[2].tx_packets.has_value());
    ASSERT_EQ(events.ended.size(), 1u);
    EXPECT_EQ(events.ended.front().record_id, events.results[2].record_id);
    // Only the first repetition empties the logs.
    int clears = 0;
    for (const TestLogEntry &entry : events.test_log) {
        clears += entry.clear ? 1 : 0;
    }
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(hciOpcodes(*board).back(), OP_LE_END);
}

// The packets of a record are what the board reported sending, nothing when it did not.
TEST_F(RunRecords, TxPacketsAreWhatTheBoardReported)
{
    struct Case
    {
        const char *name;
        EngineSettings settings;
        std::function<void()> fault;
        std::optional<int> packets;
    };
    EngineSettings bt = bluetooth(BluetoothSettings::TX_MODE);
    bt.bluetooth.tx_pk_num = 300;
    EngineSettings rf = rf24g(Rf24gSettings::TX_MODE);
    rf.rf24g.tx_count = 300;
    SimBoard::ReplyFault lost;
    lost.drop = true;
    const Case cases[] = {
        {"Bluetooth, completed", bt, [] {}, 300},
        {"Bluetooth, failed at Reset", bt,
         [&] {
             board->faultOnFrame({0x0A, 0x30, 0x01, 0x03, 0x0C}, 1, lost);
         },
         std::nullopt},
        {"2.4G, completed", rf, [] {}, 300},
        {"2.4G, failed at Start", rf,
         [&] {
             board->faultOnFrame({0x0A, 0x31, 0x1A, 0x01}, 1, lost);
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.fault();
        ASSERT_TRUE(engine->start(c.settings));
        waitForTheEnd();
        EXPECT_EQ(events.ended.front().tx_packets, c.packets);
    }
}

// The hop test covers the whole band: its record names no channel and no frequency.
TEST_F(RunRecords, TheHopTestHasNoChannel)
{
    ASSERT_TRUE(engine->start(rf24g(Rf24gSettings::HOP_MODE)));
    ASSERT_TRUE(waitFor([&] { return rf24gCommands(*board).size() == 2; }));
    engine->stop();
    waitForTheEnd();
    const RunResult &result = events.ended.front();
    EXPECT_EQ(result.mode_name, QStringLiteral("24g-hop"));
    EXPECT_FALSE(result.channel.has_value());
    EXPECT_FALSE(result.frequency_mhz.has_value());
}

} // namespace
