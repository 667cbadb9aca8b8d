#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

// The record of one test run on one board: who was tested, how, what was measured and how the
// run ended. The test engine fills it; the results layer judges, stores and exports it.
struct RunResult
{
    enum class Family
    {
        Bluetooth = 0, // device mode BLUETOOTH_DEVICE
        Rf24g = 1,     // device mode RF_24G_DEVICE
    };
    enum class Outcome
    {
        Completed,
        Stopped, // stopped by the user (Stop, SIGINT)
        Failed,
    };
    // What the run left the board doing when it ended.
    enum class BoardState
    {
        // No test runs on it: nothing was sent, its test ended (its end report came), or an
        // end command (LE Test End, Reset, the 2.4G end command) reached it last.
        Idle = 0,
        // A test command reached it last and nothing ended that test: auto-open mode's tests
        // without an end, a counted transmission stopped by the user (it sends its packets).
        Working = 1,
        // The board was gone (unplugged, a send failed): nothing could end its test.
        Unreachable = 2,
    };

    // Unique over every station and every run, so a record sent twice is stored once.
    QString record_id;
    QDateTime start_time;
    QDateTime end_time;

    // Board identity; version and MACs are empty when they were not read.
    QString device_path;
    QString device_version;
    QString mac;
    QString paired_mac;

    Family family = Family::Bluetooth;
    // The panel's mode index within the family (Bluetooth: tx 0, rx 1, carrier 2;
    // 2.4G: carrier 0, hop 1, tx 2, rx 3) and its stable name ("bt-tx", "bt-rx",
    // "bt-carrier", "24g-carrier", "24g-hop", "24g-tx", "24g-rx").
    int mode = 0;
    QString mode_name;
    // The channel index the run used and its frequency in MHz (a sweep gives one record per
    // channel); empty for a test over the whole band (the 2.4G hop test).
    std::optional<int> channel;
    std::optional<int> frequency_mhz;
    // Every setting the run used, by its settings-file key.
    QVariantMap parameters;

    // Measured values; empty when the mode does not measure them or the run ended before.
    std::optional<int> rx_count;       // packets received (Bluetooth and 2.4G receive)
    std::optional<int> rssi_dbm;       // Bluetooth receive with RSSI read
    std::optional<int> rx_target;      // 2.4G receive target count
    std::optional<double> rx_percent;  // 2.4G receive: rx_count / rx_target × 100
    std::optional<int> tx_packets;     // counted transmit: packets sent, by the board's end report
    std::optional<bool> tx_end_report; // counted transmit: the board's end report came

    Outcome outcome = Outcome::Completed;
    QString failed_step; // the command or step that failed (Outcome::Failed)
    QString reason;      // why it failed, in plain words
    BoardState board_state = BoardState::Idle;
};

Q_DECLARE_METATYPE(RunResult)
