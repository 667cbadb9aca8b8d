/*
 * Exercises HidDeviceControl against the simulated board and backend that SimChannelFixture sets
 * up. Each test talks through channel, then checks the board's records or radio state to see what
 * actually crossed. The cases cover frame padding, refusal with no open device, switching devices,
 * stale replies, and the locking that keeps concurrent reads and exchanges from taking each
 * other's reports.
 */
#include "SimChannelFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

class HidDeviceControlTest : public SimChannelFixture
{
};

TEST_F(HidDeviceControlTest, FramesGoOutAsOneZeroPaddedReport)
{
    // Frames of 1 to 64 bytes are sent. A 65-byte frame exceeds the 64-byte report and an empty
    // frame is refused, and neither reaches the board.
    const struct
    {
        int length;
        bool sent;
    } cases[] = {{1, true}, {2, true}, {64, true}, {65, false}, {0, false}};
    for (const auto &c : cases) {
        board->clearRecords();
        ByteList frame(static_cast<std::size_t>(c.length), 0x0A);
        EXPECT_EQ(channel.send(frame), c.sent) << c.length;
        const std::vector<ByteList> reports = board->receivedReports();
        ASSERT_EQ(reports.size(), c.sent ? 1u : 0u) << c.length;
        if (c.sent) {
            // A sent frame arrives as one 64-byte report padded with zeros; for example, the
            // 2-byte frame becomes 0A 0A followed by 62 zero bytes.
            frame.resize(64, 0);
            EXPECT_EQ(reports.front(), frame) << c.length;
        }
    }
}

TEST_F(HidDeviceControlTest, NothingGoesOrComesWithoutAnOpenDevice)
{
    // The fixture's open device is closed first, so every later call must fail with nothing
    // reaching the board.
    channel.close_device();
    EXPECT_FALSE(channel.isOpen());
    EXPECT_FALSE(channel.send(hexBytes("0A 00 01")));
    EXPECT_FALSE(channel.read(10).first);
    const HidExchangeResult result = channel.exchange(hexBytes("0A 00 01"), 10);
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.replied);
    EXPECT_TRUE(board->receivedReports().empty());
}

TEST_F(HidDeviceControlTest, ReplyThatCameTooLateIsNotTakenForTheNext)
{
    // The reply is held back longer than ask waits, so ask returns an empty string.
    board->delayNextReport(150);
    EXPECT_EQ(ask("0A 00 01"), "");
    std::this_thread::sleep_for(100ms); // the late version reply is waiting now
    // The stale version reply is already queued, yet each ask must pass over it and return the
    // reply to its own request.
    EXPECT_EQ(ask("0A 35"), "0A 35 11 22 33 44 55 66");
    EXPECT_EQ(ask("0A 36"), "0A 36 A1 B2 C3 D4 E5 F6");
}

TEST_F(HidDeviceControlTest, ReadWithoutSendKeepsWaitingReports)
{
    board->setTimeScale(0.01);
    ASSERT_FALSE(ask("0A 31 1E 8A 09 0A 00 07 02 01").isEmpty());
    std::this_thread::sleep_for(30ms); // the end report is waiting now
    // read(0) does not wait, so this passes only if the board's unprompted end report stayed
    // queued for a later read.
    EXPECT_EQ(hexText(channel.read(0).second), "0A 31 1A 00 00 0A 00");
}

TEST_F(HidDeviceControlTest, OpeningAnotherDeviceReplacesTheOpenOne)
{
    SimBoard::Identity identity;
    identity.product = QStringLiteral("Second");
    const std::shared_ptr<SimBoard> second = backend->addBoard(identity);
    ASSERT_EQ(channel.findUsbDevice().size(), 2);
    ASSERT_TRUE(channel.open_index_device(1));
    ask("0A 35");
    EXPECT_TRUE(board->receivedFrames().empty());
    EXPECT_EQ(second->receivedFrames().size(), 1u);

    // A failed open leaves nothing open.
    EXPECT_FALSE(channel.dev_ctrl.open("no-such-path"));
    EXPECT_FALSE(channel.isOpen());
    EXPECT_FALSE(channel.open_index_device(2));
    EXPECT_FALSE(channel.send(hexBytes("0A 35")));
}

TEST_F(HidDeviceControlTest, CloseDuringALongReadWaitsAtMostOneSlice)
{
    std::atomic<bool> reading{false};
    bool got = true;
    std::chrono::steady_clock::time_point read_end;
    std::thread reader([&] {
        reading = true;
        got = channel.read(5000).first;
        read_end = std::chrono::steady_clock::now();
    });
    while (!reading) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(30ms);
    const auto close_start = std::chrono::steady_clock::now();
    channel.close_device();
    const std::int64_t close_ms = msSince(close_start);
    reader.join();
    EXPECT_FALSE(got);
    EXPECT_FALSE(channel.isOpen());
    // Close and the woken read must each end within 100 ms plus 60 ms of slack, one read slice
    // rather than the 5000 ms the read asked for.
    EXPECT_LE(close_ms, 100 + 60);
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(read_end - close_start).count(),
              100 + 60);
}

TEST_F(HidDeviceControlTest, ExchangeIsNotRobbedByAWaitingReader)
{
    // One thread waits for a report the board sends by itself, another exchanges meanwhile:
    // the reply belongs to the exchange, and the exchange waits at most one read slice.
    std::atomic<bool> reading{false};
    std::pair<bool, ByteList> waited{true, {}};
    std::thread reader([&] {
        reading = true;
        waited = channel.read(400);
    });
    while (!reading) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(20ms);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(ask("0A 35"), "0A 35 11 22 33 44 55 66");
        EXPECT_LE(msSince(started), 100 + 60);
    }
    reader.join();
    // The board sends nothing unprompted here, so any report the reader got was stolen from an
    // exchange, and it is printed.
    EXPECT_FALSE(waited.first) << hexText(waited.second).toStdString();
}

TEST_F(HidDeviceControlTest, ExchangeLockHoldsSendAndReadTogether)
{
    std::atomic<bool> done{false};
    std::thread other([&] {
        while (!done) {
            channel.exchange(hexBytes("0A 36"), 100);
        }
    });
    for (int i = 0; i < 50; ++i) {
        // While the lock is held, the other thread's exchanges cannot fall between this send and
        // read, so the 0A 36 reply never shows up here.
        HidExchangeLock lock = channel.lockExchange();
        ASSERT_TRUE(channel.send(hexBytes("0A 35")));
        EXPECT_EQ(hexText(channel.read(100).second), "0A 35 11 22 33 44 55 66");
    }
    done = true;
    other.join();
}

} // namespace
