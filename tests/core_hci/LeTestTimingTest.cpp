#include "rf_test/LeTestTiming.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int PHYS[] = {1, 2, 3, 4};

TEST(LeTestTiming, PacketIntervalIsTheAirTimePlusTheGapInWholeSlots)
{
    const struct
    {
        int phy;
        int length;
        int air_us;
        int interval_us;
    } cases[] = {
        {1, 0, 80, 625},      {1, 5, 120, 625},  {1, 37, 376, 625},      {1, 38, 384, 1250},
        {2, 0, 44, 625},      {2, 21, 128, 625}, {2, 255, 1064, 1875},   {1, 255, 2120, 2500},
        {4, 255, 4542, 5000}, {3, 0, 720, 1250}, {3, 255, 17040, 17500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "phy " << c.phy << " length " << c.length);
        EXPECT_EQ(LeTestTiming::airTimeMicros(c.phy, c.length), c.air_us);
        EXPECT_EQ(LeTestTiming::packetIntervalMicros(c.air_us), c.interval_us);
    }
    // 376 + 249 fills one slot exactly; a microsecond more needs a second one.
    EXPECT_EQ(LeTestTiming::packetIntervalMicros(377), 1250);
}

TEST(LeTestTiming, EndReportWaitIsTheLargerOfFiveAirTimesAndTheStandardTime)
{
    const struct
    {
        int phy;
        int length;
        int count;
        int wait_ms;
    } cases[] = {
        {1, 37, 1000, 1880},      // 376 us x 1000 x 5
        {1, 37, 1, 10},           // at least 10 ms
        {1, 0, 1000, 791},        // 625 us x 1000 x 5/4 + 10 ms, not 400
        {2, 0, 1000, 791},        // not 220
        {2, 21, 17, 23},          // 625 us x 17 x 5/4 + 10 ms, not 10
        {1, 5, 65535, 51209},     // 625 us x 65535 x 5/4 + 10 ms
        {2, 255, 30, 159},        // 1064 us x 30 x 5 = 159.6 ms: the fraction is dropped
        {3, 255, 65535, 5583582}, // Coded S=8, about 93 minutes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "phy " << c.phy << " length " << c.length << " count " << c.count);
        EXPECT_EQ(LeTestTiming::endReportWaitMs(c.phy, c.length, c.count), c.wait_ms);
    }
}

TEST(LeTestTiming, EndReportWaitCoversTheStandardTransmitTimeForEveryPacket)
{
    for (const int phy : PHYS) {
        for (int length = 0; length <= 255; ++length) {
            const int air_us = LeTestTiming::airTimeMicros(phy, length);
            const long long interval_us = LeTestTiming::packetIntervalMicros(air_us);
            for (const int count : {1, 16, 17, 1000, 65535}) {
                SCOPED_TRACE(testing::Message()
                             << "phy " << phy << " length " << length << " count " << count);
                const long long wait_us =
                    1000LL * LeTestTiming::endReportWaitMs(phy, length, count);
                // The standard time, and 9 ms of the allowance after the whole milliseconds.
                EXPECT_GE(wait_us, interval_us * count + 9000);
                EXPECT_GE(wait_us, std::max(5LL * air_us * count - 999, 10000LL));
            }
        }
    }
}

} // namespace
