#pragma once

#include "rf_test/ChannelList.h"

#include <QString>

// The channel sweep as the window keeps it: whether Start runs the test over a list of
// channels, the list of each family as the operator typed it, and how long a test without an
// end stays on each channel.
struct SweepSettings
{
    static constexpr int MIN_DWELL_MS = 100;
    static constexpr int MAX_DWELL_MS = 3600 * 1000;

    bool enabled = false;
    QString bt_channels = QStringLiteral("0-39");
    QString rf24g_channels = QStringLiteral("0-78");
    int dwell_ms = 1000;

    const QString &channelsText(ChannelList::Band band) const
    {
        return band == ChannelList::Band::Bluetooth ? bt_channels : rf24g_channels;
    }
    // The channels a Start runs on: the band's list when the sweep is on and the list parses,
    // otherwise none (a single run).
    QVector<int> channels(ChannelList::Band band) const
    {
        return enabled ? ChannelList::parse(channelsText(band), band).channels : QVector<int>();
    }

    bool operator==(const SweepSettings &o) const
    {
        return enabled == o.enabled && bt_channels == o.bt_channels &&
               rf24g_channels == o.rf24g_channels && dwell_ms == o.dwell_ms;
    }
};
