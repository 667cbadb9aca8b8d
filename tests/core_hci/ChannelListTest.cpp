/*
 * Tests ChannelList::parse, which turns user text into channel numbers for the Bluetooth or 2.4G
 * band, and ChannelList::frequencyMhz, which maps a channel back to its frequency. Input may give
 * channels or frequencies in MHz, singly or as inclusive ranges, separated by commas. The result
 * keeps input order and repeats. A refused input gives a view_str error key, the text of the
 * offending item and an empty channel list.
 */
#include "rf_test/ChannelList.h"
#include "language/view_str.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Band = ChannelList::Band;

// One input that must parse, with the channel list it must produce, in order.
struct AcceptedCase
{
    const char *text;
    Band band;
    QVector<int> channels;
};

// One input that must fail. error_key is compared by string content, and item is the text the
// error must name, which is empty when there is no item to show.
struct RefusedCase
{
    const char *text;
    Band band;
    const char *error_key;
    const char *item;
};

// Builds the inclusive list from..to with the given step; it is empty when from is above to.
QVector<int> range(int from, int to, int step = 1)
{
    QVector<int> v;
    for (int c = from; c <= to; c += step) {
        v.append(c);
    }
    return v;
}

TEST(ChannelListTest, AcceptsChannelsFrequenciesListsAndRanges)
{
    // Frequencies convert per band. Bluetooth channels are 2 MHz apart from 2402, so 2426 gives
    // (2426-2402)/2 = 12. The 2.4G band steps by 1 MHz, so 2426 gives 24, and 2403 in the
    // 5-5,2403,78 case gives 1. The last case is ten full Bluetooth ranges, 400 channels, and must
    // still fit under the count limit.
    const AcceptedCase cases[] = {
        {"0-39", Band::Bluetooth, range(0, 39)},
        {"0,12,39", Band::Bluetooth, {0, 12, 39}},
        {" 39 , 0 ", Band::Bluetooth, {39, 0}},
        {"2402-2480", Band::Bluetooth, range(0, 39)},
        {"2402-2480", Band::Rf24g, range(0, 78)},
        {"2426", Band::Bluetooth, {12}},
        {"2426", Band::Rf24g, {24}},
        {"0-78", Band::Rf24g, range(0, 78)},
        {"5-5,2403,78", Band::Rf24g, {5, 1, 78}},
        {"0 - 2", Band::Bluetooth, {0, 1, 2}},
        {"0-39,0-39,0-39,0-39,0-39,0-39,0-39,0-39,0-39,0-39", Band::Bluetooth,
         range(0, 39) + range(0, 39) + range(0, 39) + range(0, 39) + range(0, 39) + range(0, 39) +
             range(0, 39) + range(0, 39) + range(0, 39) + range(0, 39)},
    };
    for (const AcceptedCase &c : cases) {
        const ChannelList::Parsed parsed = ChannelList::parse(QString::fromUtf8(c.text), c.band);
        // error_key may be null on success, so it is checked before being streamed.
        EXPECT_TRUE(parsed.ok()) << c.text << ": " << (parsed.error_key ? parsed.error_key : "");
        EXPECT_EQ(parsed.channels, c.channels) << c.text;
    }
}

TEST(ChannelListTest, RefusesGarbageNamingTheItem)
{
    // The empty middle item in 0,,3 is named as empty text. A value too large for an int, a sign,
    // a decimal point or a non-ASCII digit is an item error, not a range error. Mixing a channel
    // and a frequency in one range, or writing a descending range, has its own key. The count
    // limit is crossed by the sixth 0-78 range (6 x 79 = 474 channels, against 400 accepted), and
    // the error names 0-78.
    const RefusedCase cases[] = {
        {"", Band::Bluetooth, view_str::SWEEP_ERR_EMPTY_STR, ""},
        {"   ", Band::Rf24g, view_str::SWEEP_ERR_EMPTY_STR, ""},
        {"0,,3", Band::Bluetooth, view_str::SWEEP_ERR_ITEM_STR, ""},
        {"0-", Band::Bluetooth, view_str::SWEEP_ERR_ITEM_STR, "0-"},
        {"abc", Band::Bluetooth, view_str::SWEEP_ERR_ITEM_STR, "abc"},
        {"-3", Band::Bluetooth, view_str::SWEEP_ERR_ITEM_STR, "-3"},
        {"1-2-3", Band::Rf24g, view_str::SWEEP_ERR_ITEM_STR, "1-2-3"},
        {"1.5", Band::Rf24g, view_str::SWEEP_ERR_ITEM_STR, "1.5"},
        {"+4", Band::Rf24g, view_str::SWEEP_ERR_ITEM_STR, "+4"},
        {"99999999999", Band::Rf24g, view_str::SWEEP_ERR_ITEM_STR, "99999999999"},
        {"\xd9\xa3", Band::Rf24g, view_str::SWEEP_ERR_ITEM_STR, "\xd9\xa3"}, // Arabic-Indic 3
        {"40", Band::Bluetooth, view_str::SWEEP_ERR_RANGE_STR, "40"},
        {"0-79", Band::Rf24g, view_str::SWEEP_ERR_RANGE_STR, "0-79"},
        {"2401", Band::Rf24g, view_str::SWEEP_ERR_RANGE_STR, "2401"},
        {"2481", Band::Rf24g, view_str::SWEEP_ERR_RANGE_STR, "2481"},
        {"2403", Band::Bluetooth, view_str::SWEEP_ERR_RANGE_STR, "2403"},
        {"100", Band::Rf24g, view_str::SWEEP_ERR_RANGE_STR, "100"},
        {"0-2480", Band::Bluetooth, view_str::SWEEP_ERR_MIXED_STR, "0-2480"},
        {"39-0", Band::Bluetooth, view_str::SWEEP_ERR_ORDER_STR, "39-0"},
        {"2480-2402", Band::Rf24g, view_str::SWEEP_ERR_ORDER_STR, "2480-2402"},
        {"0-78,0-78,0-78,0-78,0-78,0-78", Band::Rf24g, view_str::SWEEP_ERR_TOO_MANY_STR, "0-78"},
    };
    for (const RefusedCase &c : cases) {
        const ChannelList::Parsed parsed = ChannelList::parse(QString::fromUtf8(c.text), c.band);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_STREQ(parsed.error_key, c.error_key) << c.text;
        EXPECT_EQ(parsed.item, QString::fromUtf8(c.item)) << c.text;
        // A refused parse returns no partial channels, even when earlier items were valid.
        EXPECT_TRUE(parsed.channels.isEmpty()) << c.text;
    }
}

TEST(ChannelListTest, FrequencyOfEachBand)
{
    // Bluetooth gives 2402 + 2 x channel, and 2.4G gives 2402 + channel, so channel 40 on 2.4G is
    // 2442.
    EXPECT_EQ(ChannelList::frequencyMhz(0, Band::Bluetooth), 2402);
    EXPECT_EQ(ChannelList::frequencyMhz(39, Band::Bluetooth), 2480);
    EXPECT_EQ(ChannelList::frequencyMhz(40, Band::Rf24g), 2442);
    EXPECT_EQ(ChannelList::frequencyMhz(78, Band::Rf24g), 2480);
}

} // namespace
