/*
 * Tests the simulated board's protocol through the fixture's channel: which request frames it
 * answers, what it answers, and how its radio state moves. Parameterized suites list the request,
 * the reply and the resulting activity for information, HCI and 2.4G frames, as well as counted
 * transmissions whose end the board reports unprompted after a time that setTimeScale shrinks.
 * Further tests inject faults, delays and latency, configure the board's answers, and check that
 * unplugging ends the session. ask returns a reply as hex text, or an empty string when none came
 * within its wait.
 */
#include "SimChannelFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Activity = SimBoard::Activity;
using namespace std::chrono_literals;

struct ReplyCase
{
    const char *request;
    const char *reply; // empty: the board does not answer
    Activity activity; // afterwards
};

// Lets gtest name a failing case by its request instead of dumping the struct's bytes.
void PrintTo(const ReplyCase &c, std::ostream *out)
{
    *out << c.request;
}

class SimBoardReplyTest : public SimChannelFixture, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(SimBoardReplyTest, AnswersOneFrame)
{
    const ReplyCase &c = GetParam();
    EXPECT_EQ(ask(c.request), c.reply);
    EXPECT_EQ(board->radioState().activity, c.activity);
    // The board must have received exactly this one frame, compared without its zero padding.
    ASSERT_EQ(board->receivedFrames().size(), 1u);
    EXPECT_EQ(hexText(board->receivedFrames().front()), c.request);
}

// Information requests: the reply echoes the request bytes and appends data. A frame with 0B as
// its first byte, or with the unknown group 40, gets no reply at all.
INSTANTIATE_TEST_SUITE_P(
    DeviceInformation, SimBoardReplyTest,
    ::testing::Values(ReplyCase{"0A 00 01", "0A 00 01 01 02 34 12 78 56 34 12", Activity::Idle},
                      ReplyCase{"0A 35", "0A 35 11 22 33 44 55 66", Activity::Idle},
                      ReplyCase{"0A 36", "0A 36 A1 B2 C3 D4 E5 F6", Activity::Idle},
                      ReplyCase{"0B 00 01", "", Activity::Idle},
                      ReplyCase{"0A 40", "", Activity::Idle}));

// HCI frames: each reply repeats the request's two opcode bytes and ends in a status byte. The
// status is 00 when the command is accepted and 12 when a value lies outside its accepted range or
// too few parameters follow. Accepted starts change the activity, while rejected ones leave it
// Idle. Pairs such as 27 accepted and 28 rejected, or D3 and D2, mark the edges of a range. An
// unsupported opcode is answered with status 01, and a frame with 02 in place of 01 as its third
// byte gets no reply.
INSTANTIATE_TEST_SUITE_P(
    Hci, SimBoardReplyTest,
    ::testing::Values(
        ReplyCase{"0A 30 01 03 0C 00", "0A 30 04 0E 04 01 03 0C 00", Activity::Idle},
        ReplyCase{"0A 30 01 1F 20 00", "0A 30 04 0E 06 01 1F 20 00 00 00", Activity::Idle},
        ReplyCase{"0A 30 01 34 20 04 00 25 00 01", "0A 30 04 0E 04 01 34 20 00",
                  Activity::BtTransmit},
        ReplyCase{"0A 30 01 34 20 04 27 FF 07 04", "0A 30 04 0E 04 01 34 20 00",
                  Activity::BtTransmit},
        ReplyCase{"0A 30 01 34 20 04 28 25 00 01", "0A 30 04 0E 04 01 34 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 34 20 04 00 25 08 01", "0A 30 04 0E 04 01 34 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 34 20 04 00 25 00 05", "0A 30 04 0E 04 01 34 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 34 20 04 00 25 00 00", "0A 30 04 0E 04 01 34 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 34 20 03 00 25 00", "0A 30 04 0E 04 01 34 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 33 20 03 00 01 00", "0A 30 04 0E 04 01 33 20 00", Activity::BtReceive},
        ReplyCase{"0A 30 01 33 20 03 27 03 01", "0A 30 04 0E 04 01 33 20 00", Activity::BtReceive},
        ReplyCase{"0A 30 01 33 20 03 00 04 00", "0A 30 04 0E 04 01 33 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 33 20 03 00 01 02", "0A 30 04 0E 04 01 33 20 12", Activity::Idle},
        ReplyCase{"0A 30 01 C3 FF 01 07", "0A 30 04 0E 04 01 C3 FF 00", Activity::Idle},
        ReplyCase{"0A 30 01 C3 FF 01 D3", "0A 30 04 0E 04 01 C3 FF 00", Activity::Idle},
        ReplyCase{"0A 30 01 C3 FF 01 08", "0A 30 04 0E 04 01 C3 FF 12", Activity::Idle},
        ReplyCase{"0A 30 01 C3 FF 01 D2", "0A 30 04 0E 04 01 C3 FF 12", Activity::Idle},
        ReplyCase{"0A 30 01 D1 FF 04 00 00 E8 03", "0A 30 04 0E 04 01 D1 FF 00", Activity::Idle},
        ReplyCase{"0A 30 01 CA FF 00", "0A 30 04 0E 0B 01 CA FF 00 48 3F D9 00 40 3E 06",
                  Activity::Idle},
        ReplyCase{"0A 30 01 CB FF 01 27", "0A 30 04 0E 04 01 CB FF 00", Activity::BtTone},
        ReplyCase{"0A 30 01 CB FF 01 28", "0A 30 04 0E 04 01 CB FF 12", Activity::Idle},
        ReplyCase{"0A 30 01 01 04 00", "0A 30 04 0E 04 01 01 04 01", Activity::Idle},
        ReplyCase{"0A 30 02 03 0C 01 07", "", Activity::Idle}));

// 2.4G frames: an accepted command is echoed with its final 01 turned into 00, and the activity
// follows the command. A frame ending in 00 and an unknown command get no reply.
INSTANTIATE_TEST_SUITE_P(
    Rf24g, SimBoardReplyTest,
    ::testing::Values(
        ReplyCase{"0A 31 1A 01 01", "0A 31 1A 01 00", Activity::Rf24gStarted},
        ReplyCase{"0A 31 1A 00 01", "0A 31 1A 00 00", Activity::Idle},
        ReplyCase{"0A 31 1B 62 09 D3 01", "0A 31 1B 62 09 D3 00", Activity::Rf24gCarrier},
        ReplyCase{"0A 31 1C B0 09 62 09 00 01 00 E8 03 01",
                  "0A 31 1C B0 09 62 09 00 01 00 E8 03 00", Activity::Rf24gHop},
        ReplyCase{"0A 31 1E 8A 09 E8 03 07 02 01", "0A 31 1E 8A 09 E8 03 07 02 00",
                  Activity::Rf24gTransmit},
        ReplyCase{"0A 31 1D 62 09 02 01", "0A 31 1D 62 09 02 00", Activity::Rf24gReceive},
        ReplyCase{"0A 31 1B 62 09 D3 00", "", Activity::Idle},
        ReplyCase{"0A 31 1F 01", "", Activity::Idle}));

class SimBoardTest : public SimChannelFixture
{
};

TEST_F(SimBoardTest, CommandsCarryTheirParametersIntoTheRadio)
{
    // Hop parameters arrive little-endian: B0 09 is 0x09B0 = 2480 MHz, 62 09 is 2402 MHz, D3 read
    // as a signed byte is -45 dBm, and 05 00 is 5 s.
    ask("0A 31 1C B0 09 62 09 D3 02 05 00 00 01");
    SimBoard::RadioState hop = board->radioState();
    EXPECT_EQ(hop.max_frequency_mhz, 2480);
    EXPECT_EQ(hop.frequency_mhz, 2402);
    EXPECT_EQ(hop.power_dbm, -45);
    EXPECT_EQ(hop.phy, 2);
    EXPECT_EQ(hop.hop_time_s, 5);

    ask("0A 30 01 03 0C 00");
    // Power FF, read as signed, is the -1 dBm the transmit test then carries. In the start frame,
    // 0x13 = 19 gives 2402 + 2 × 19 = 2440 MHz and 0x25 gives the data length 37.
    ask("0A 30 01 C3 FF 01 FF");
    ask("0A 30 01 34 20 04 13 25 03 02");
    const SimBoard::RadioState tx = board->radioState();
    EXPECT_EQ(tx.activity, Activity::BtTransmit);
    EXPECT_EQ(tx.frequency_mhz, 2440);
    EXPECT_EQ(tx.power_dbm, -1);
    EXPECT_EQ(tx.data_length, 37);
    EXPECT_EQ(tx.payload, 3);
    EXPECT_EQ(tx.phy, 2);
}

TEST_F(SimBoardTest, ATestStartsOnlyFromIdle)
{
    EXPECT_EQ(ask("0A 30 01 33 20 03 00 01 00"), "0A 30 04 0E 04 01 33 20 00");
    // With a receive test running, further starts fail with status 0C and the receive test stays
    // in place.
    EXPECT_EQ(ask("0A 30 01 34 20 04 00 25 00 01"), "0A 30 04 0E 04 01 34 20 0C");
    EXPECT_EQ(ask("0A 30 01 CB FF 01 00"), "0A 30 04 0E 04 01 CB FF 0C");
    EXPECT_EQ(board->radioState().activity, Activity::BtReceive);
    // This frame returns the radio to Idle, since the start that follows it now succeeds.
    EXPECT_EQ(ask("0A 30 01 03 0C 00"), "0A 30 04 0E 04 01 03 0C 00");
    EXPECT_EQ(ask("0A 30 01 CB FF 01 00"), "0A 30 04 0E 04 01 CB FF 00");
    // The 2.4G commands take the radio over from a Bluetooth test.
    EXPECT_EQ(ask("0A 31 1A 01 01"), "0A 31 1A 01 00");
    EXPECT_EQ(board->radioState().activity, Activity::Rf24gStarted);
}

struct EndReportCase
{
    const char *name;
    std::vector<const char *> setup; // frames sent before the last, each must be answered
    const char *start;               // the frame that starts the counted transmission
    double board_ms;                 // how long the transmission takes on the board
    // The board sends this report unprompted when the count runs out; it ends with the count given
    // in the setup or start frame.
    const char *end_report;
};

void PrintTo(const EndReportCase &c, std::ostream *out)
{
    *out << c.name;
}

class SimBoardEndReportTest : public SimChannelFixture,
                              public ::testing::WithParamInterface<EndReportCase>
{
};

TEST_P(SimBoardEndReportTest, CountedTransmissionReportsItsEndByItself)
{
    const EndReportCase &c = GetParam();
    const double scale = 0.1;
    // Board time runs at a tenth of real time, so 625 board ms become 62.5 ms of wall time.
    board->setTimeScale(scale);
    for (const char *frame : c.setup) {
        ASSERT_FALSE(ask(frame).isEmpty()) << frame;
    }
    const auto started = std::chrono::steady_clock::now();
    ASSERT_FALSE(ask(c.start).isEmpty());
    // A read without a send waits for the report the board sends on its own.
    const auto [got, report] = channel.read(2000);
    const double wall_ms = c.board_ms * scale;
    ASSERT_TRUE(got);
    EXPECT_EQ(hexText(report), c.end_report);
    // The +1 allows for rounding to whole milliseconds, and the upper bound leaves 500 ms for
    // scheduling.
    EXPECT_GE(msSince(started) + 1, static_cast<std::int64_t>(wall_ms));
    EXPECT_LT(msSince(started), static_cast<std::int64_t>(wall_ms) + 500);
    EXPECT_EQ(board->radioState().activity, Activity::Idle);
    // The test is over: LE Test End finds nothing running and nothing else comes.
    EXPECT_FALSE(channel.read(50).first);
}

// Each board_ms is the packet count times the packet spacing: E8 03 = 1000 packets at 625 us gives
// 625 ms, and 0A 00 = 10 packets at 17500 us gives 175 ms. On 2.4G, 1000 packets take 250 ms and
// 0x0190 = 400 packets take 200 ms.
INSTANTIATE_TEST_SUITE_P(
    Counted, SimBoardEndReportTest,
    ::testing::Values(EndReportCase{"Bluetooth1M",
                                    {"0A 30 01 03 0C 00", "0A 30 01 D1 FF 04 00 00 E8 03"},
                                    "0A 30 01 34 20 04 00 25 00 01",
                                    625.0, // one packet every 625 us

                                    "0A 30 04 0E 06 01 1F 20 00 E8 03"},
                      EndReportCase{"BluetoothCodedS8",
                                    {"0A 30 01 03 0C 00", "0A 30 01 D1 FF 04 00 00 0A 00"},
                                    "0A 30 01 34 20 04 00 FF 00 03",
                                    175.0, // 17040 us of air time, one every 17500 us

                                    "0A 30 04 0E 06 01 1F 20 00 0A 00"},
                      EndReportCase{"Rf24g2M",
                                    {"0A 31 1A 01 01"},
                                    "0A 31 1E 8A 09 E8 03 07 02 01",
                                    250.0,
                                    "0A 31 1A 00 00 E8 03"},
                      EndReportCase{"Rf24g1M",
                                    {"0A 31 1A 01 01"},
                                    "0A 31 1E 8A 09 90 01 07 01 01",
                                    200.0,
                                    "0A 31 1A 00 00 90 01"}),
    [](const ::testing::TestParamInfo<EndReportCase> &info) { return info.param.name; });

TEST_F(SimBoardTest, EndlessTransmissionRunsUntilEnded)
{
    board->setTimeScale(0.001);
    // A count of 00 00 starts a transmission that never ends on its own. Even with time shrunk a
    // thousandfold, the 100 ms read gets nothing, and only the explicit end stops it, answering
    // with count 00 00.
    ask("0A 30 01 D1 FF 04 00 00 00 00");
    ask("0A 30 01 34 20 04 00 25 00 01");
    EXPECT_FALSE(channel.read(100).first);
    EXPECT_EQ(board->radioState().activity, Activity::BtTransmit);
    EXPECT_EQ(ask("0A 30 01 1F 20 00"), "0A 30 04 0E 06 01 1F 20 00 00 00");
    EXPECT_EQ(board->radioState().activity, Activity::Idle);

    ask("0A 31 1A 01 01");
    ask("0A 31 1E 8A 09 00 00 07 02 01");
    EXPECT_FALSE(channel.read(100).first);
    EXPECT_EQ(board->radioState().activity, Activity::Rf24gTransmit);
    EXPECT_EQ(ask("0A 31 1A 00 01"), "0A 31 1A 00 00");
    EXPECT_EQ(board->radioState().activity, Activity::Idle);
}

TEST_F(SimBoardTest, EndingATransmissionEarlyCancelsItsEndReport)
{
    board->setTimeScale(0.1);
    ask("0A 30 01 D1 FF 04 00 00 E8 03"); // 1000 packets, 62.5 ms here
    ask("0A 30 01 34 20 04 00 25 00 01");
    // Ending at once answers with count 00 00, and the end report that would have come after 62.5
    // ms must not arrive within the 100 ms read.
    EXPECT_EQ(ask("0A 30 01 1F 20 00"), "0A 30 04 0E 06 01 1F 20 00 00 00");
    EXPECT_FALSE(channel.read(100).first);
}

TEST_F(SimBoardTest, ReceiveTestsReportTheFixedCount)
{
    // 1234 is 0x04D2, so the receive test's end reply carries D2 04 in little-endian order.
    board->setReceiveCount(1234);
    ask("0A 30 01 33 20 03 00 01 00");
    EXPECT_EQ(ask("0A 30 01 1F 20 00"), "0A 30 04 0E 06 01 1F 20 00 D2 04");
    // Only a receive test has a count to report.
    EXPECT_EQ(ask("0A 30 01 1F 20 00"), "0A 30 04 0E 06 01 1F 20 00 00 00");
    ask("0A 31 1A 01 01");
    ask("0A 31 1D 62 09 02 01");
    EXPECT_EQ(ask("0A 31 1A 00 01"), "0A 31 1A 00 00 D2 04");
    EXPECT_EQ(ask("0A 31 1A 00 01"), "0A 31 1A 00 00");
    // 70000 does not fit in two bytes and is capped at FF FF.
    board->setReceiveCount(70000);
    ask("0A 31 1D 62 09 02 01");
    EXPECT_EQ(ask("0A 31 1A 00 01"), "0A 31 1A 00 00 FF FF");
}

TEST_F(SimBoardTest, ReceiveTestsCountAtTheConfiguredRateAndLoss)
{
    const double scale = 0.01;
    // With 25% of 1000 packets per second lost, 750 packets per second are counted in board time.
    const double per_second = 1000.0 * (1.0 - 0.25);
    board->setTimeScale(scale);
    board->setReceiveModel(1000.0, 0.25);
    for (const char *start_end :
         {"0A 30 01 33 20 03 00 01 00|0A 30 01 1F 20 00", "0A 31 1D 62 09 02 01|0A 31 1A 00 01"}) {
        const QStringList frames = QString(start_end).split('|');
        const auto outer = std::chrono::steady_clock::now();
        const HidExchangeResult start = channel.exchange(hexBytes(frames[0]), 100);
        ASSERT_TRUE(start.replied);
        const auto inner = std::chrono::steady_clock::now();
        // 60 ms of wall time at scale 0.01 is 6 board seconds, which is about 4500 packets.
        std::this_thread::sleep_for(60ms);
        const std::int64_t inner_ms = msSince(inner);
        const HidExchangeResult end = channel.exchange(hexBytes(frames[1]), 100);
        const std::int64_t outer_ms = msSince(outer) + 1;
        ASSERT_TRUE(end.replied);
        const ByteList &r = end.report;
        // The count is taken from the last two reply bytes, low byte first.
        const int count = r[r.size() - 2] | (r[r.size() - 1] << 8);
        // inner_ms covers only the sleep and so gives a lower bound. outer_ms adds both exchanges
        // and 1 ms to give an upper bound. Each side allows one packet for rounding.
        EXPECT_GE(count, static_cast<int>(inner_ms / 1000.0 / scale * per_second) - 1) << start_end;
        EXPECT_LE(count, static_cast<int>(outer_ms / 1000.0 / scale * per_second) + 1) << start_end;
    }
}

// Pairs an injected fault with the replies to two version requests in a row, showing whether the
// fault lasts for one reply or until it is cleared.
struct FaultCase
{
    const char *name;
    void (*inject)(SimBoard &);
    const char *first;  // reply to the version request right after the fault
    const char *second; // reply to the next one
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

class SimBoardFaultTest : public SimChannelFixture, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(SimBoardFaultTest, DisturbsTheReplies)
{
    const FaultCase &c = GetParam();
    c.inject(*board);
    // ask waits 100 ms, so a dropped or silenced reply yields an empty string instead of a long
    // wait.
    EXPECT_EQ(ask("0A 00 01", 100), c.first);
    EXPECT_EQ(ask("0A 00 01", 100), c.second);
}

// The board's default reply to the version request, matching the DeviceInformation case.
constexpr char VERSION[] = "0A 00 01 01 02 34 12 78 56 34 12";

// Next-report faults spoil only the first reply: Corrupt changes the second byte, Short removes
// one trailing byte, and Long adds three bytes. Drop-all, report size and silent group persist,
// and Padded shows that ask keeps the trailing zeros of a 16-byte report. Cleared shows that
// clearFaults undoes two persistent faults in one call.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimBoardFaultTest,
    ::testing::Values(FaultCase{"DropNext", [](SimBoard &b) { b.dropNextReport(); }, "", VERSION},
                      FaultCase{"DropAll", [](SimBoard &b) { b.setDropAllReports(true); }, "", ""},
                      FaultCase{"Corrupt", [](SimBoard &b) { b.corruptNextReport(); },
                                "0A 01 01 01 02 34 12 78 56 34 12", VERSION},
                      FaultCase{"Short", [](SimBoard &b) { b.shortenNextReport(1); },
                                "0A 00 01 01 02 34 12 78 56 34", VERSION},
                      FaultCase{"Long", [](SimBoard &b) { b.extendNextReport(3); },
                                "0A 00 01 01 02 34 12 78 56 34 12 5A 5A 5A", VERSION},
                      FaultCase{"Padded", [](SimBoard &b) { b.setReportSize(16); },
                                "0A 00 01 01 02 34 12 78 56 34 12 00 00 00 00 00",
                                "0A 00 01 01 02 34 12 78 56 34 12 00 00 00 00 00"},
                      FaultCase{"SilentVersion", [](SimBoard &b) { b.setSilentGroup(0x00, true); },
                                "", ""},
                      FaultCase{"Cleared",
                                [](SimBoard &b) {
                                    b.setDropAllReports(true);
                                    b.setSilentGroup(0x00, true);
                                    b.clearFaults();
                                },
                                VERSION, VERSION}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

TEST_F(SimBoardTest, DelayedReplyComesLateAndHoldsBackTheNext)
{
    // Only the next report is delayed by 60 ms. The 0A 36 reply queues behind it, so replies keep
    // their order.
    board->delayNextReport(60);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(channel.send(hexBytes("0A 35")));
    ASSERT_TRUE(channel.send(hexBytes("0A 36")));
    EXPECT_EQ(hexText(channel.read(200).second), "0A 35 11 22 33 44 55 66");
    EXPECT_GE(msSince(started), 59);
    EXPECT_EQ(hexText(channel.read(200).second), "0A 36 A1 B2 C3 D4 E5 F6");

    // setReportDelay applies to every report: ask gives up after 10 ms, yet the reply that comes
    // 30 ms late is still there for a later read.
    board->setReportDelay(30);
    EXPECT_EQ(ask("0A 36", 10), "");
    EXPECT_EQ(hexText(channel.read(100).second), "0A 36 A1 B2 C3 D4 E5 F6");
}

TEST_F(SimBoardTest, CommandCompleteCarriesTheConfiguredNumberOfCommandPackets)
{
    // Each value, including 00 and FF, must appear unchanged as the byte after the length in every
    // Command Complete reply.
    for (const char *packets : {"00", "05", "FF", "01"}) {
        board->setNumHciCommandPackets(
            static_cast<std::uint8_t>(QString(packets).toUInt(nullptr, 16)));
        const QString n = QString::fromLatin1(packets);
        EXPECT_EQ(ask("0A 30 01 03 0C 00"), "0A 30 04 0E 04 " + n + " 03 0C 00");
        EXPECT_EQ(ask("0A 30 01 CA FF 00"),
                  "0A 30 04 0E 0B " + n + " CA FF 00 48 3F D9 00 40 3E 06");
        // The report that ends a counted transmission is a Command Complete too.
        ask("0A 30 01 D1 FF 04 00 00 01 00");
        // A count of 01 00 is one packet, which ends well within the 500 ms read that picks up the
        // end report.
        EXPECT_EQ(ask("0A 30 01 34 20 04 00 00 00 01"), "0A 30 04 0E 04 " + n + " 34 20 00");
        EXPECT_EQ(hexText(channel.read(500).second), "0A 30 04 0E 06 " + n + " 1F 20 00 01 00");
    }
}

TEST_F(SimBoardTest, RepliesComeAfterTheReplyLatency)
{
    // By default a reply takes a full-speed USB exchange.
    for (const int latency_us : {-1, 40000, 0}) {
        SCOPED_TRACE(latency_us);
        if (latency_us >= 0) {
            board->setReplyLatencyMicros(latency_us);
        }
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(channel.send(hexBytes("0A 35")));
        // With zero latency the reply is already queued, so a read that does not wait must still
        // get it.
        const auto [got, report] = channel.read(latency_us == 0 ? 0 : 1000);
        const auto elapsed = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(got);
        EXPECT_EQ(hexText(report), "0A 35 11 22 33 44 55 66");
        EXPECT_GE(elapsed, std::chrono::microseconds(latency_us < 0 ? 2000 : latency_us));
    }
}

TEST_F(SimBoardTest, SilentGroupFailsOnlyThatInformationCommand)
{
    // Only group 0x35 is silenced, and frames to it still reach the board, which records all
    // three.
    board->setSilentGroup(0x35, true);
    EXPECT_FALSE(ask("0A 00 01").isEmpty());
    EXPECT_EQ(ask("0A 35"), "");
    EXPECT_FALSE(ask("0A 36").isEmpty());
    EXPECT_EQ(board->receivedFrames().size(), 3u);
}

TEST_F(SimBoardTest, FaultsReachSpontaneousReports)
{
    ASSERT_FALSE(ask("0A 31 1E 8A 09 90 01 07 01 01").isEmpty()); // ends after 200 ms
    // The drop also takes the board's unprompted end report, yet the transmission still ends and
    // the radio returns to Idle.
    board->dropNextReport();
    EXPECT_FALSE(channel.read(500).first);
    EXPECT_EQ(board->radioState().activity, Activity::Idle);
}

TEST_F(SimBoardTest, ConfiguredInformationIsAnswered)
{
    // Multi-byte version fields go out little-endian: 0xBEEF becomes EF BE, and 0x01020304 becomes
    // 04 03 02 01.
    board->setDeviceVersion({0xAB, 0xCD, 0xBEEF, 0x01020304});
    board->setMac({1, 2, 3, 4, 5, 6});
    board->setPairMac({6, 5, 4, 3, 2, 1});
    board->setRssiBytes({0x00, 0x40, 1, 2, 3, 4, 5});
    EXPECT_EQ(ask("0A 00 01"), "0A 00 01 AB CD EF BE 04 03 02 01");
    EXPECT_EQ(ask("0A 35"), "0A 35 01 02 03 04 05 06");
    EXPECT_EQ(ask("0A 36"), "0A 36 06 05 04 03 02 01");
    // The seven configured RSSI bytes follow the 00 status unchanged.
    EXPECT_EQ(ask("0A 30 01 CA FF 00"), "0A 30 04 0E 0B 01 CA FF 00 00 40 01 02 03 04 05");
}

TEST_F(SimBoardTest, UnplugEndsTheSessionAndPlugStartsIdle)
{
    // A tone test is left running so that replugging can show it does not survive.
    ask("0A 30 01 CB FF 01 00");
    board->unplug();
    EXPECT_FALSE(channel.send(hexBytes("0A 00 01")));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(channel.read(1000).first);
    // The 1000 ms read must fail well under 200 ms once the board is gone.
    EXPECT_LT(msSince(started), 200);
    EXPECT_TRUE(channel.findUsbDevice().isEmpty());
    EXPECT_FALSE(channel.open_index_device(0));

    board->plug();
    EXPECT_EQ(board->radioState().activity, Activity::Idle);
    ASSERT_EQ(channel.findUsbDevice().size(), 1);
    // After replugging, the board must be found and opened again before ask can reach it.
    ASSERT_TRUE(channel.open_index_device(0));
    EXPECT_EQ(ask("0A 35"), "0A 35 11 22 33 44 55 66");
}

TEST_F(SimBoardTest, UnplugWakesAReadOnAnotherThread)
{
    bool got = true;
    std::int64_t read_ms = 0;
    std::thread reader([&] {
        const auto started = std::chrono::steady_clock::now();
        got = channel.read(3000).first;
        read_ms = msSince(started);
    });
    std::this_thread::sleep_for(50ms);
    // Unplugging must wake the reader long before its 3000 ms wait ends.
    board->unplug();
    reader.join();
    EXPECT_FALSE(got);
    EXPECT_LT(read_ms, 500);
}

TEST_F(SimBoardTest, RecordsEveryReportBothWays)
{
    ask("0A 30 01 03 0C 00");
    ask("0A 31 1A 01 01");
    ASSERT_EQ(board->receivedReports().size(), 2u);
    // Received reports are kept as padded 64-byte reports and received frames without the padding,
    // while sent reports hold the board's replies.
    EXPECT_EQ(board->receivedReports()[0].size(), 64u);
    EXPECT_EQ(hexText(board->receivedFrames()[1]), "0A 31 1A 01 01");
    ASSERT_EQ(board->sentReports().size(), 2u);
    EXPECT_EQ(hexText(board->sentReports()[1]), "0A 31 1A 01 00");
    board->clearRecords();
    EXPECT_TRUE(board->receivedFrames().empty());
    EXPECT_TRUE(board->sentReports().empty());
}

} // namespace
