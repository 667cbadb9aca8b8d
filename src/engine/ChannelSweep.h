#pragma once

#include "EngineLog.h"
#include "EngineSettings.h"
#include "rf_test/ChannelList.h"

// What a run over a list of channels needs beside the single run: whether the settings ask
// for one, the settings of each channel's run, and the log line that names the channel.
class ChannelSweep
{
public:
    // The settings hold a channel list and their mode uses a channel (the 2.4G hop test
    // covers the whole band and runs once).
    static bool applies(const EngineSettings &settings);
    static ChannelList::Band band(const EngineSettings &settings);
    // The settings with the mode's channel set to channel; the channel list is kept.
    static EngineSettings onChannel(const EngineSettings &settings, int channel);
    // "Channel sweep 3/40: CH 2, 2406 MHz" for the index-th (from 0) of count channels.
    static LogLine channelLine(int index, int count, int channel, ChannelList::Band band);
};
