/*
 * Works out a channel sweep from one set of settings: applies decides whether the settings ask for
 * one, onChannel copies the settings with the mode's channel replaced for each listed channel, and
 * channelLine builds the coloured line that names that channel. band tells channelLine how to work
 * out the frequency. Every function is static and reads only its arguments.
 */
#include "ChannelSweep.h"

#include "language/view_str.h"

bool ChannelSweep::applies(const EngineSettings &settings)
{
    // Bluetooth sweeps in every mode; 2.4G sweeps in every mode except hop.
    return !settings.sweep_channels.isEmpty() &&
           (settings.family == EngineSettings::Family::Bluetooth ||
            settings.rf24g.rf_mode != Rf24gSettings::HOP_MODE);
}

ChannelList::Band ChannelSweep::band(const EngineSettings &settings)
{
    return settings.family == EngineSettings::Family::Bluetooth ? ChannelList::Band::Bluetooth
                                                                : ChannelList::Band::Rf24g;
}

EngineSettings ChannelSweep::onChannel(const EngineSettings &settings, int channel)
{
    EngineSettings s = settings;
    if (s.family == EngineSettings::Family::Bluetooth) {
        switch (s.bluetooth.rf_mode) {
        case BluetoothSettings::TX_MODE:
            s.bluetooth.tx_channel = channel;
            break;
        case BluetoothSettings::RX_MODE:
            s.bluetooth.rx_channel = channel;
            break;
        // Any Bluetooth mode other than TX and RX sets the carrier channel.
        default:
            s.bluetooth.carrier_channel = channel;
            break;
        }
        return s;
    }
    switch (s.rf24g.rf_mode) {
    case Rf24gSettings::CARRIER_MODE:
        s.rf24g.carrier_channel = channel;
        break;
    case Rf24gSettings::TX_MODE:
        s.rf24g.tx_channel = channel;
        break;
    case Rf24gSettings::RX_MODE:
        s.rf24g.rx_channel = channel;
        break;
    // 2.4G hop mode has no channel to set, so the copy comes back unchanged.
    default:
        break;
    }
    return s;
}

LogLine ChannelSweep::channelLine(int index, int count, int channel, ChannelList::Band band)
{
    // The blue of the frequency lines of the commands.
    constexpr std::int32_t COLOUR = 205; // (0, 0, 205)
    // The index counts from 0 but is shown from 1: index 2 of 40 on channel 2 gives " 3/40: CH 2,
    // ..." after the key's text.
    return {LogSpan{QString(), COLOUR, view_str::SWEEP_CHANNEL_LOG_STR},
            LogSpan{QStringLiteral(" %1/%2: CH %3, %4 MHz")
                        .arg(index + 1)
                        .arg(count)
                        .arg(channel)
                        .arg(ChannelList::frequencyMhz(channel, band)),
                    COLOUR}};
}
