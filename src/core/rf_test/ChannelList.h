#pragma once

#include <QString>
#include <QVector>

// A list of test channels written as text, as the operator types it: items separated by
// commas, each a channel index ("12"), a frequency in MHz ("2426") or a range of either
// ("0-39", "2402-2480"). Bluetooth LE channel c is 2402 + 2c MHz (0..39); the 2.4G board's
// channel c is 2402 + c MHz (0..78). Channels keep the order written.
class ChannelList
{
public:
    enum class Band
    {
        Bluetooth,
        Rf24g,
    };

    // Protects a run from a mistyped list that would keep the board busy for hours.
    static constexpr int MAX_CHANNELS = 400;

    struct Parsed
    {
        QVector<int> channels;
        // Empty when the text was accepted; otherwise the text key of what is wrong, and the
        // item it was found in.
        const char *error_key = nullptr;
        QString item;

        bool ok() const { return error_key == nullptr; }
    };

    static Parsed parse(const QString &text, Band band);

    static int maxChannel(Band band);
    static int frequencyMhz(int channel, Band band);
    // "0-39, 2402-2480 MHz": what the band accepts, for messages.
    static QString rangeText(Band band);
};
