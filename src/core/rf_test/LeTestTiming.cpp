#include "rf_test/LeTestTiming.h"

#include <algorithm>

namespace {
constexpr int PHY_1M = 1;
constexpr int PHY_2M = 2;
constexpr int PHY_CODED_S2 = 4;
constexpr long long SLOT_US = 625;
constexpr long long INTERVAL_GAP_US = 249;
constexpr long long MIN_WAIT_MS = 10;
// A quarter more than the standard transmit time covers a controller whose packet timer runs
// on a coarser grid or starts late; the fixed allowance covers the end report's way to the
// host (a full-speed interrupt endpoint is polled every 1 to 10 ms, then the host schedules).
constexpr long long MARGIN_NUMERATOR = 5;
constexpr long long MARGIN_DENOMINATOR = 4;
constexpr long long REPORT_ALLOWANCE_MS = 10;
} // namespace

int LeTestTiming::airTimeMicros(int phy, int data_length)
{
    switch (phy) {
    case PHY_1M: // 1-byte preamble, access address, header, CRC: 10 bytes at 1 Mbit/s
        return 8 * (10 + data_length);
    case PHY_2M: // 2-byte preamble: 11 bytes at 2 Mbit/s
        return 4 * (11 + data_length);
    case PHY_CODED_S2:
        return 462 + 16 * data_length;
    default: // Coded S=8
        return 720 + 64 * data_length;
    }
}

int LeTestTiming::packetIntervalMicros(int air_time_us)
{
    const long long slots = (air_time_us + INTERVAL_GAP_US + SLOT_US - 1) / SLOT_US;
    return static_cast<int>(slots * SLOT_US);
}

int LeTestTiming::endReportWaitMs(int phy, int data_length, int packet_count)
{
    const long long air_us = airTimeMicros(phy, data_length);
    const long long count = std::max(0, packet_count);
    const long long air_wait_ms = std::max(air_us * count * 5 / 1000, MIN_WAIT_MS);
    const long long standard_us = packetIntervalMicros(static_cast<int>(air_us)) * count;
    const long long standard_wait_ms =
        standard_us * MARGIN_NUMERATOR / MARGIN_DENOMINATOR / 1000 + REPORT_ALLOWANCE_MS;
    return static_cast<int>(std::max(air_wait_ms, standard_wait_ms));
}
