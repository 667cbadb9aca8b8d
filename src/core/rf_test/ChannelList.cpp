/*
 * Turns the operator's channel text into a list of channel indices for one band, checking each
 * comma-separated item in turn and stopping at the first bad one with a text key and the offending
 * item. Values below 2402 are read as channel indices and values from 2402 up as frequencies,
 * which the band's step (2 MHz for Bluetooth, 1 MHz for the 2.4G board) turns back into indices.
 * maxChannel, frequencyMhz and rangeText use the same constants, so the band limits live in one
 * place.
 */
#include "ChannelList.h"

#include "language/view_str.h"

#include <QStringList>

#include <optional>

namespace {

constexpr int BASE_MHZ = 2402;
constexpr int TOP_MHZ = 2480;

// A number of plain decimal digits (no sign, no blanks inside); nothing otherwise.
std::optional<int> number(const QString &text)
{
    // Six digits at most keeps toInt inside int range; an empty end, as in "5-" or "-5", fails
    // here.
    if (text.isEmpty() || text.size() > 6) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        // isDigit also accepts non-ASCII digits, which toInt would not read, so only ASCII 0-9
        // pass.
        if (!c.isDigit() || c.unicode() > 0x7F) {
            return std::nullopt;
        }
    }
    return text.toInt();
}

int step(ChannelList::Band band)
{
    return band == ChannelList::Band::Bluetooth ? 2 : 1;
}

} // namespace

int ChannelList::maxChannel(Band band)
{
    return band == Band::Bluetooth ? 39 : 78;
}

int ChannelList::frequencyMhz(int channel, Band band)
{
    return BASE_MHZ + step(band) * channel;
}

QString ChannelList::rangeText(Band band)
{
    return QStringLiteral("0-%1, %2-%3 MHz").arg(maxChannel(band)).arg(BASE_MHZ).arg(TOP_MHZ);
}

ChannelList::Parsed ChannelList::parse(const QString &text, Band band)
{
    Parsed parsed;
    // Every failure clears the channels gathered so far, so a refused text never returns a partial
    // list.
    const auto fail = [&parsed](const char *key, const QString &item) {
        parsed.channels.clear();
        parsed.error_key = key;
        parsed.item = item;
        return parsed;
    };
    // A value is a channel below the first frequency and a frequency from there on; the
    // result is the channel, or -1 when neither fits the band.
    const auto channelOf = [band](int value) {
        if (value < BASE_MHZ) {
            // Example: Bluetooth value 40 gives -1 since the top is 39; on the 2.4G board 40 is
            // channel 40.
            return value <= maxChannel(band) ? value : -1;
        }
        const int offset = value - BASE_MHZ;
        // Example: Bluetooth 2427 has offset 25, which is odd, so -1; 2426 gives 24 / 2 = channel
        // 12.
        if (value > TOP_MHZ || offset % step(band) != 0) {
            return -1;
        }
        return offset / step(band);
    };

    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return fail(view_str::SWEEP_ERR_EMPTY_STR, QString());
    }
    for (const QString &raw : trimmed.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        // A single value gives one part, so front and back are the same and the item becomes a
        // range of one channel.
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() > 2) {
            return fail(view_str::SWEEP_ERR_ITEM_STR, item);
        }
        const std::optional<int> first = number(ends.front().trimmed());
        const std::optional<int> last = number(ends.back().trimmed());
        if (!first || !last) {
            return fail(view_str::SWEEP_ERR_ITEM_STR, item);
        }
        // A range whose ends lie on different sides of 2402, such as "5-2410", is refused rather
        // than guessed.
        if ((*first < BASE_MHZ) != (*last < BASE_MHZ)) {
            return fail(view_str::SWEEP_ERR_MIXED_STR, item);
        }
        const int from = channelOf(*first);
        const int to = channelOf(*last);
        if (from < 0 || to < 0) {
            return fail(view_str::SWEEP_ERR_RANGE_STR, item);
        }
        if (from > to) {
            return fail(view_str::SWEEP_ERR_ORDER_STR, item);
        }
        // Checked before appending so the limit holds across all items, duplicates included:
        // "0-39" written eleven times fails at the eleventh, 440 > 400.
        if (parsed.channels.size() + (to - from + 1) > MAX_CHANNELS) {
            return fail(view_str::SWEEP_ERR_TOO_MANY_STR, item);
        }
        for (int c = from; c <= to; ++c) {
            parsed.channels.append(c);
        }
    }
    return parsed;
}
