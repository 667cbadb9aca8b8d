/*
 * Draws one campaign run from a seed with std::mt19937, so the same seed and the same faulty flag
 * give the same plan. It picks one of nine family and mode combinations, random counts and
 * channels, marks whether the test has no end of its own, and for a faulty board sets reply fault
 * rates and a Stop or Unplug at a random moment. An open-ended test left without an action gets a
 * Stop.
 */
#include "CampaignPlan.h"

#include <random>

CampaignPlan CampaignPlan::draw(std::uint32_t seed, bool faulty)
{
    std::mt19937 random(seed);
    // Both bounds are included; every call advances the one generator, so the order of the draws
    // below is part of what a seed gives.
    const auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    CampaignPlan plan;
    EngineSettings &s = plan.settings;
    s.log_pause_ms = 0;
    s.time_scale = 0.02;
    // Every line in the log, so its shape can be checked.
    s.bluetooth.rx_only_view_read = false;
    s.rf24g.rx_only_info = false;
    s.bluetooth.rx_rssi = uniform(0, 1) == 1;
    // Values 0 to 7 name one mode each; the default takes 8, the 2.4G receive.
    switch (uniform(0, 8)) {
    case 0:
        plan.mode = "bt-tx counted";
        s.bluetooth.rf_mode = BluetoothSettings::TX_MODE;
        s.bluetooth.tx_pk_num = uniform(5, 60);
        s.bluetooth.tx_cont = uniform(1, 3);
        break;
    case 1:
        plan.mode = "bt-tx without end";
        s.bluetooth.rf_mode = BluetoothSettings::TX_MODE;
        s.bluetooth.tx_pk_num = 0;
        break;
    case 2:
        plan.mode = "bt-rx";
        s.bluetooth.rf_mode = BluetoothSettings::RX_MODE;
        break;
    case 3:
        plan.mode = "bt-carrier";
        s.bluetooth.rf_mode = BluetoothSettings::CARRIER_MODE;
        break;
    case 4:
        plan.mode = "24g-carrier";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::CARRIER_MODE;
        break;
    case 5:
        plan.mode = "24g-hop";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::HOP_MODE;
        break;
    case 6:
        plan.mode = "24g-tx counted";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::TX_MODE;
        s.rf24g.tx_count = uniform(5, 60);
        s.rf24g.tx_wait = 1;
        break;
    case 7:
        plan.mode = "24g-tx without end";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::TX_MODE;
        s.rf24g.tx_count = 0;
        break;
    default:
        plan.mode = "24g-rx";
        s.family = EngineSettings::Family::Rf24g;
        s.rf24g.rf_mode = Rf24gSettings::RX_MODE;
        s.rf24g.rx_wait = uniform(1, 3);
        break;
    }
    // One draw sets all three channels of a family: 0 to 39 for Bluetooth, 0 to 78 for 2.4G, just
    // below the refused 40 and 79.
    s.bluetooth.tx_channel = s.bluetooth.rx_channel = s.bluetooth.carrier_channel = uniform(0, 39);
    s.rf24g.tx_channel = s.rf24g.rx_channel = s.rf24g.carrier_channel = uniform(0, 78);
    const bool bt = s.family == EngineSettings::Family::Bluetooth;
    // Bluetooth: any mode but transmit, or transmit with 0 packets. 2.4G: receive never counts,
    // transmit only with a count of 0, carrier and hop always.
    plan.open_ended =
        bt ? s.bluetooth.rf_mode != BluetoothSettings::TX_MODE || s.bluetooth.tx_pk_num == 0
           : s.rf24g.rf_mode != Rf24gSettings::RX_MODE &&
                 (s.rf24g.rf_mode != Rf24gSettings::TX_MODE || s.rf24g.tx_count == 0);
    // Drawn for any board, so the draws after it do not depend on faulty.
    const int action = uniform(0, 99);
    // Half of the moments fall into a test's set-up, the others anywhere.
    plan.action_ms = uniform(0, 1) == 0 ? uniform(0, 15) : uniform(0, 120);
    if (faulty) {
        SimBoard::RandomFaults faults;
        faults.seed = seed;
        faults.drop = 0.04;
        faults.late = 0.03;
        faults.corrupt = 0.03;
        faults.shorten = 0.03;
        plan.faults = faults;
        // 0 to 29 gives Stop (30%), 30 to 44 Unplug (15%), the rest None.
        plan.action = action < 30 ? Action::Stop : action < 45 ? Action::Unplug : Action::None;
    }
    if (plan.open_ended && plan.action == Action::None) {
        // The test goes on until a stop.
        plan.action = Action::Stop;
        // A new moment of 20 to 120 ms replaces the one drawn above.
        plan.action_ms = uniform(20, 120);
    }
    return plan;
}
