#include "SimChannelFixture.h"

#include "rf_test/DeviceCommand.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciResetCommand.h"
#include "rf_test/HciTxPacketCount.h"
#include "rf_test/LeTestTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct CountedCase
{
    int phy;
    int length;
    int count;
    std::uint8_t num_command_packets; // what the board puts in its Command Complete events
};

void PrintTo(const CountedCase &c, std::ostream *out)
{
    *out << "phy " << c.phy << ", " << c.length << " bytes, " << c.count << " packets";
}

// A counted transmission as the Bluetooth run makes it, against a board that spaces its
// packets as the standard does: the host waits the end-report time of LeTestTiming. The
// board's time and the host's wait share one scale that keeps each case near 100 ms of wall
// time, so each case keeps the proportions of a real run. The outcome does not depend on the
// machine's load: the end report becomes readable exactly count x I(L) (scaled) after the reply to
// LE Transmitter Test, and the wait starts after that reply was read.
class StandardTimingBoard : public SimChannelFixture,
                            public ::testing::WithParamInterface<CountedCase>
{
protected:
    template <class Command> void exchangeAccepted(const Command &command)
    {
        const HidExchangeResult result =
            channel.exchange(DeviceCommand::buildPackData(command.getCommandData()), 100);
        ASSERT_TRUE(result.replied);
        const ByteList event = DeviceCommand::checkGetPackData(
            result.report, command.getReportData().getCommandDataLen());
        ASSERT_TRUE(command.checkCmdReport(event)) << hexText(event).toStdString();
    }
};

TEST_P(StandardTimingBoard, CountedTransmitEndsWithTheEndReportWithinTheWait)
{
    const CountedCase &c = GetParam();
    const int wait_ms = LeTestTiming::endReportWaitMs(c.phy, c.length, c.count);
    const double scale = std::min(1.0, 100.0 / wait_ms);
    board->setTimeScale(scale);
    board->setNumHciCommandPackets(c.num_command_packets);
    HciTxPacketCount packet_count;
    ASSERT_TRUE(packet_count.setPacketCount(c.count));
    HciLeTxV2 tx;
    ASSERT_TRUE(tx.setPhyVal(c.phy));
    ASSERT_TRUE(tx.setDataLen(c.length));

    exchangeAccepted(HciResetCommand());
    exchangeAccepted(packet_count);
    const auto started = std::chrono::steady_clock::now();
    exchangeAccepted(tx);
    const auto [got, report] = channel.read(static_cast<int>(std::ceil(wait_ms * scale)));
    const double elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count();

    ASSERT_TRUE(got) << "no end report within " << wait_ms << " ms (scaled)";
    const auto [accepted, reported] =
        HciLeEnd().checkCmdReport(DeviceCommand::checkGetPackData(report, 9));
    EXPECT_TRUE(accepted) << hexText(report).toStdString();
    EXPECT_EQ(reported, c.count);
    // The board sent its packets at the standard's spacing, not faster.
    const double interval_us =
        LeTestTiming::packetIntervalMicros(LeTestTiming::airTimeMicros(c.phy, c.length));
    EXPECT_GE(elapsed_us, c.count * interval_us * scale);
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    ShortAndLongPackets, StandardTimingBoard,
    ::testing::Values(
        // LE 1M with 0 to 5 bytes and LE 2M with 0 to 21 bytes fit one 625 us slot, so more
        // than 16 of them outlast five times their air time.
        CountedCase{1, 0, 17, 0x01}, CountedCase{1, 0, 1000, 0x00}, CountedCase{1, 3, 1000, 0x05},
        CountedCase{1, 5, 17, 0xFF}, CountedCase{1, 5, 65535, 0x01}, CountedCase{2, 0, 17, 0x02},
        CountedCase{2, 0, 1000, 0x01}, CountedCase{2, 10, 1000, 0x00}, CountedCase{2, 21, 17, 0x01},
        CountedCase{2, 21, 5000, 0x80},
        // One packet, a packet one slot longer, and packets whose five air times rule.
        CountedCase{1, 0, 1, 0x01}, CountedCase{1, 38, 1000, 0x01}, CountedCase{1, 37, 1000, 0x03},
        CountedCase{2, 255, 30, 0x01}, CountedCase{4, 0, 100, 0x01},
        CountedCase{3, 255, 10, 0x01}));

} // namespace
