/*
 * Adds channel handling to a command whose first parameter byte is the LE channel index: setters
 * check the range and write that byte, getters read it back. channel_items is built once per
 * object and indexed by the stored byte for display.
 */
#include "rf_test/HciChannelCommand.h"

namespace {
constexpr std::size_t CHANNEL_BYTE = 0;

QStringList buildChannelItems()
{
    QStringList items;
    for (int c = 0; c < HciChannelCommand::CHANNEL_NUM; ++c) {
        // Index c maps to 2402 + 2c MHz, so the 40 entries end at 2480 MHz.
        items << QString::asprintf("%d MHz", HciChannelCommand::CHANNEL_FREQ_MIN + 2 * c);
    }
    return items;
}
} // namespace

HciChannelCommand::HciChannelCommand(int ogf, int ocf, const ByteList &parameters)
    : HciCommand(ogf, ocf, parameters), channel_items(buildChannelItems())
{}

bool HciChannelCommand::setChannelValue(int channel)
{
    if (channel < 0 || channel >= CHANNEL_NUM) {
        return false;
    }
    setParameterByte(CHANNEL_BYTE, static_cast<std::uint8_t>(channel));
    return true;
}

bool HciChannelCommand::setChannelFreq(int freq)
{
    if (freq < CHANNEL_FREQ_MIN || freq > CHANNEL_FREQ_MAX) {
        return false;
    }
    // Integer division drops an odd MHz: 2403 gives 1 / 2 = channel 0.
    return setChannelValue((freq - CHANNEL_FREQ_MIN) / 2);
}

int HciChannelCommand::getChannelValue() const
{
    return getParameterByte(CHANNEL_BYTE);
}

QString HciChannelCommand::getChannelFreqStr() const
{
    // value gives an empty string for an index outside the list, so a byte above 39 shows
    // "Frequency: " alone.
    return QStringLiteral("Frequency: ") + channel_items.value(getChannelValue());
}
