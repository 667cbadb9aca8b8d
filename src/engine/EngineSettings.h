#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// The values the test panels hold, as plain data. Indices are those of the panels' lists
// (channel, power, PHY, ...); the engine never reads the settings store.

struct BluetoothSettings
{
    static constexpr int TX_MODE = 0;
    static constexpr int RX_MODE = 1;
    static constexpr int CARRIER_MODE = 2;

    int rf_mode = TX_MODE;
    int tx_channel = 0;
    int tx_data_len = 37;
    int tx_payload = 0;
    int tx_phy = 0;
    int tx_pow = 0;
    // 0: keep sending until stopped.
    int tx_pk_num = 1000;
    int tx_cont = 1;
    int rx_channel = 0;
    int rx_phy = 0;
    int rx_modu = 0;
    bool rx_rssi = true;
    bool rx_only_view_read = true;
    int carrier_channel = 0;
    int carrier_pow = 0;
};

struct Rf24gSettings
{
    static constexpr int CARRIER_MODE = 0;
    static constexpr int HOP_MODE = 1;
    static constexpr int TX_MODE = 2;
    static constexpr int RX_MODE = 3;

    int rf_mode = CARRIER_MODE;
    int carrier_channel = 0;
    int carrier_pow = 0;
    int hop_pow = 0;
    int hop_phy = 0;
    int tx_channel = 0;
    int tx_pow = 0;
    int tx_phy = 0;
    // 0: transmit until stopped.
    int tx_count = 0;
    // Seconds to wait for the end report of a counted transmission.
    int tx_wait = 100;
    int rx_channel = 0;
    int rx_phy = 0;
    // Receive count-down in seconds.
    int rx_wait = 1;
    int rx_count = 1000;
    bool rx_only_info = false;
};

// Everything one run needs.
struct EngineSettings
{
    enum class Family
    {
        Bluetooth = 0,
        Rf24g = 1,
    };

    Family family = Family::Bluetooth;
    BluetoothSettings bluetooth;
    Rf24gSettings rf24g;

    // Auto-open mode searches these (the device list's ids and filter).
    int usb_vid = 0;
    int usb_pid = 0;
    QString usb_filter;

    // Wall-clock seconds per second of the timed waits that belong to the test (the 2.4G
    // receive count-down and its step); above 0. 1 in the program; tests shorten it.
    double time_scale = 1.0;
    // Pause after each log entry, so a run logs at most one entry per this many ms.
    int log_pause_ms = 10;

    // A channel sweep: the test runs once on each of these channels, in this order, each run
    // with its own result. Empty: one run on the panel's channel.
    QVector<int> sweep_channels;
    // How long a test that has no end of its own (carrier, transmission without a count,
    // Bluetooth receive) works on each channel of a sweep before it is ended like a Stop
    // ends it and the sweep moves on.
    int sweep_dwell_ms = 1000;
};

Q_DECLARE_METATYPE(EngineSettings)
