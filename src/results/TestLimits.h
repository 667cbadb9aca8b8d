#pragma once

#include "Verdict.h"

#include <optional>

struct RunResult;

// Keys of the limits in the limits file and in configuration files; an empty value means no limit.
inline constexpr char LIMIT_BT_RX_MIN_COUNT[] = "LIMIT_BT_RX_MIN_COUNT";
inline constexpr char LIMIT_BT_RX_EXPECTED[] = "LIMIT_BT_RX_EXPECTED";
inline constexpr char LIMIT_BT_RX_MAX_PER[] = "LIMIT_BT_RX_MAX_PER";
inline constexpr char LIMIT_BT_RX_RSSI_MIN[] = "LIMIT_BT_RX_RSSI_MIN";
inline constexpr char LIMIT_BT_RX_RSSI_MAX[] = "LIMIT_BT_RX_RSSI_MAX";
inline constexpr char LIMIT_24G_RX_MIN_PERCENT[] = "LIMIT_24G_RX_MIN_PERCENT";
inline constexpr char LIMIT_TX_END_REPORT[] = "LIMIT_TX_END_REPORT";

// Optional pass limits per test mode. Modes without a limit (carrier, hop, keep-sending
// transmit) always judge "no limits".
struct TestLimits
{
    // Bluetooth receive.
    std::optional<int> bt_rx_min_count;
    // Packet error rate 1 - received / expected, in percent; applies only with both set
    // (the Bluetooth LE receiver sensitivity test: 1500 packets, 30.8 %).
    std::optional<int> bt_rx_expected;
    std::optional<double> bt_rx_max_per_percent;
    std::optional<int> bt_rx_rssi_min;
    std::optional<int> bt_rx_rssi_max;
    // 2.4G receive: received / target × 100.
    std::optional<double> rf24g_rx_min_percent;
    // Counted transmit (both families): the board's end report must have come.
    bool tx_end_report_required = false;

    // A run that failed is a Fail whatever the limits; otherwise the first limit of the run's
    // mode that the measured values miss (a missing measurement misses its limit).
    Verdict judge(const RunResult &run) const;

    bool operator==(const TestLimits &other) const;
    bool operator!=(const TestLimits &other) const { return !(*this == other); }
};
