#pragma once

#include "rf_test/HciCommand.h"

#include <QString>
#include <QStringList>

// A command whose first parameter byte is an LE channel index 0..39 (2402 + 2 x index MHz).
class HciChannelCommand : public HciCommand
{
public:
    static constexpr int CHANNEL_NUM = 40;
    static constexpr int CHANNEL_FREQ_MIN = 2402;
    static constexpr int CHANNEL_FREQ_MAX = 2480;

    // "2402 MHz" ... "2480 MHz"; the position is the channel index.
    const QStringList channel_items;

    bool setChannelValue(int channel);
    // 2402..2480 MHz; an odd frequency maps to the channel below it.
    bool setChannelFreq(int freq);
    int getChannelValue() const;
    // "Frequency: 2440 MHz"
    QString getChannelFreqStr() const;

protected:
    // parameters starts with the channel byte.
    HciChannelCommand(int ogf, int ocf, const ByteList &parameters);
};
