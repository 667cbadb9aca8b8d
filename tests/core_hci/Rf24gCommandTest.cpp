/*
 * Tests Rf24gCommand's static builders, reply checks, combo-box items and info texts for the 2.4G
 * vendor frames. Each builder returns an accepted flag with the frame bytes, or false with an
 * empty list when any argument is out of range. Frames start 0A 31, then a sub-command byte and
 * the parameters, and end with 0x01. A reply matches when it repeats the command with 0x00 in
 * place of that final byte. Reply checks also return the reply cut to the command's length for
 * display, and the count reply adds a two-byte count read after that prefix.
 */
#include "rf_test/Rf24gCommand.h"

#include <gtest/gtest.h>

namespace {

using Cmd = Rf24gCommand;

// The builder's result paired with the bytes it must produce. An empty list means the builder must
// refuse.
struct BuildCase
{
    const char *name;
    std::pair<bool, ByteList> built;
    ByteList bytes; // empty: refused
};

TEST(Rf24gCommand, BuildersEncodeParametersAndRefuseOutOfRange)
{
    // Channels 0..78 are sent as a little-endian frequency in MHz: channel 0 is 62 09 = 0x0962 =
    // 2402, and channel 78 is B0 09 = 2480. Power index 0..52 is sent as index − 45 in one signed
    // byte, so 0 → 0xD3 (−45), 44 → 0xFF, 45 → 0x00 and 52 → 0x07. PHY 0 is sent as 0x01 and PHY 1
    // as 0x02. Start and end share sub-command 1A and differ only in the byte after it.
    const BuildCase cases[] = {
        {"start", Cmd::getStartCmd(), {0x0A, 0x31, 0x1A, 0x01, 0x01}},
        {"end", Cmd::getTestEndCmd(), {0x0A, 0x31, 0x1A, 0x00, 0x01}},
        {"carrier ch 0 pow 0",
         Cmd::getCarrierCmd(0, 0),
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x01}},
        {"carrier ch 78 pow 52",
         Cmd::getCarrierCmd(78, 52),
         {0x0A, 0x31, 0x1B, 0xB0, 0x09, 0x07, 0x01}},
        {"carrier pow 44", Cmd::getCarrierCmd(0, 44), {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xFF, 0x01}},
        {"carrier pow 45", Cmd::getCarrierCmd(0, 45), {0x0A, 0x31, 0x1B, 0x62, 0x09, 0x00, 0x01}},
        {"carrier ch 79", Cmd::getCarrierCmd(79, 0), {}},
        {"carrier ch -1", Cmd::getCarrierCmd(-1, 0), {}},
        {"carrier pow 53", Cmd::getCarrierCmd(0, 53), {}},
        {"carrier pow -1", Cmd::getCarrierCmd(0, -1), {}},
        {"hop 0..78",
         Cmd::getHopCmd(0, 78, 45, 0, 0, 1000),
         {0x0A, 0x31, 0x1C, 0xB0, 0x09, 0x62, 0x09, 0x00, 0x01, 0x00, 0xE8, 0x03, 0x01}},
        {"hop min above max",
         Cmd::getHopCmd(78, 0, 52, 1, 10, 0),
         {0x0A, 0x31, 0x1C, 0x62, 0x09, 0xB0, 0x09, 0x07, 0x02, 0x0A, 0x00, 0x00, 0x01}},
        {"hop count 65535",
         Cmd::getHopCmd(0, 0, 0, 0, 0, 65535),
         {0x0A, 0x31, 0x1C, 0x62, 0x09, 0x62, 0x09, 0xD3, 0x01, 0x00, 0xFF, 0xFF, 0x01}},
        {"hop min ch 79", Cmd::getHopCmd(79, 78, 45, 0, 0, 1000), {}},
        {"hop max ch 79", Cmd::getHopCmd(0, 79, 45, 0, 0, 1000), {}},
        {"hop max ch -1", Cmd::getHopCmd(0, -1, 45, 0, 0, 1000), {}},
        {"hop pow 53", Cmd::getHopCmd(0, 78, 53, 0, 0, 1000), {}},
        {"hop phy 2", Cmd::getHopCmd(0, 78, 45, 2, 0, 1000), {}},
        {"hop phy -1", Cmd::getHopCmd(0, 78, 45, -1, 0, 1000), {}},
        {"hop time 11", Cmd::getHopCmd(0, 78, 45, 0, 11, 0), {}},
        {"hop time -1", Cmd::getHopCmd(0, 78, 45, 0, -1, 0), {}},
        {"hop count 65536", Cmd::getHopCmd(0, 78, 45, 0, 0, 65536), {}},
        {"hop count -1", Cmd::getHopCmd(0, 78, 45, 0, 0, -1), {}},
        {"rx ch 0 2M", Cmd::getRxCmd(0, 1), {0x0A, 0x31, 0x1D, 0x62, 0x09, 0x02, 0x01}},
        {"rx ch 78 1M", Cmd::getRxCmd(78, 0), {0x0A, 0x31, 0x1D, 0xB0, 0x09, 0x01, 0x01}},
        {"rx ch 79", Cmd::getRxCmd(79, 0), {}},
        {"rx phy 2", Cmd::getRxCmd(0, 2), {}},
        {"tx ch 40 pow 52 2M 1000",
         Cmd::getTxCmd(40, 52, 1, 1000),
         {0x0A, 0x31, 0x1E, 0x8A, 0x09, 0xE8, 0x03, 0x07, 0x02, 0x01}},
        {"tx count 0",
         Cmd::getTxCmd(0, 0, 0, 0),
         {0x0A, 0x31, 0x1E, 0x62, 0x09, 0x00, 0x00, 0xD3, 0x01, 0x01}},
        {"tx ch 79", Cmd::getTxCmd(79, 52, 1, 1000), {}},
        {"tx pow 53", Cmd::getTxCmd(40, 53, 1, 1000), {}},
        {"tx phy 2", Cmd::getTxCmd(40, 52, 2, 1000), {}},
        {"tx count 65536", Cmd::getTxCmd(40, 52, 1, 65536), {}},
        {"tx count -1", Cmd::getTxCmd(40, 52, 1, -1), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Acceptance and a non-empty frame must agree, and refused builds must return no bytes.
        EXPECT_EQ(c.built.first, !c.bytes.empty());
        EXPECT_EQ(c.built.second, c.bytes);
    }
}

// The carrier command for channel 0 at power index 0, and the end command. Both serve as fixed
// commands for the reply tests below.
const ByteList carrier{0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x01};
const ByteList end_cmd{0x0A, 0x31, 0x1A, 0x00, 0x01};

TEST(Rf24gCommand, ReplyMatchesOnTheCommandPrefixAndIsShownCutToItsLength)
{
    const struct
    {
        const char *name;
        ByteList cmd;
        ByteList reply;
        bool match;
        ByteList shown;
    } cases[] = {
        {"prefix and more",
         carrier,
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x00, 0x5A, 0x5A},
         true,
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x00}},
        {"prefix exactly",
         carrier,
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x00},
         true,
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x00}},
        {"command echoed", carrier, carrier, false, carrier},
        {"other power",
         carrier,
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD4, 0x00},
         false,
         {0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD4, 0x00}},
        {"other group",
         carrier,
         {0x0A, 0x30, 0x1B, 0x62, 0x09, 0xD3, 0x00},
         false,
         {0x0A, 0x30, 0x1B, 0x62, 0x09, 0xD3, 0x00}},
        {"shorter", carrier, {0x0A, 0x31, 0x1B, 0x62}, false, {0x0A, 0x31, 0x1B, 0x62}},
        {"empty reply", carrier, {}, false, {}},
        {"end prefix",
         end_cmd,
         {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8, 0x03},
         true,
         {0x0A, 0x31, 0x1A, 0x00, 0x00}},
        {"start reply to end",
         end_cmd,
         {0x0A, 0x31, 0x1A, 0x01, 0x00},
         false,
         {0x0A, 0x31, 0x1A, 0x01, 0x00}},
        {"empty command", {}, {0x00}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cmd::checkReportResult(c.cmd, c.reply), c.match);
        const auto [match, shown] = Cmd::checkAndGetReportResult(c.cmd, c.reply);
        EXPECT_EQ(match, c.match);
        EXPECT_EQ(shown, c.shown);
    }
}

// After the end prefix 0A 31 1A 00 00, the reply must carry two more bytes read little endian, so
// E8 03 gives 1000. Extra bytes after them are ignored and left out of the shown part.
TEST(Rf24gCommand, CountReplyNeedsTwoBytesBehindThePrefix)
{
    const struct
    {
        const char *name;
        ByteList reply;
        bool match;
        ByteList shown;
        int count;
    } cases[] = {
        {"count 1000",
         {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8, 0x03},
         true,
         {0x0A, 0x31, 0x1A, 0x00, 0x00},
         1000},
        {"count 0 and more",
         {0x0A, 0x31, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x77},
         true,
         {0x0A, 0x31, 0x1A, 0x00, 0x00},
         0},
        {"count 65535",
         {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xFF, 0xFF},
         true,
         {0x0A, 0x31, 0x1A, 0x00, 0x00},
         65535},
        {"one count byte",
         {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8},
         false,
         {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8},
         0},
        {"prefix only", {0x0A, 0x31, 0x1A, 0x00, 0x00}, false, {0x0A, 0x31, 0x1A, 0x00, 0x00}, 0},
        {"empty", {}, false, {}, 0},
        {"mismatch",
         {0x0A, 0x31, 0x1A, 0x00, 0x01, 0xE8, 0x03},
         false,
         {0x0A, 0x31, 0x1A, 0x00, 0x01},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [match, shown, count] = Cmd::checkAndGetCountReportResult(end_cmd, c.reply);
        EXPECT_EQ(match, c.match);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(count, c.count);
    }
    // An empty command never matches, even against a two-byte reply, and the count stays 0.
    const auto [match, shown, count] = Cmd::checkAndGetCountReportResult({}, {0x00, 0x00});
    EXPECT_FALSE(match);
    EXPECT_EQ(count, 0);
}

TEST(Rf24gCommand, NormalTestEndReportIsTheEndPrefix)
{
    // The normal end report is the end command's prefix with status 0x00. The shown part is cut to
    // those five bytes, or is the whole reply when shorter.
    EXPECT_EQ(Cmd::checkNormalTestEndReport({0x0A, 0x31, 0x1A, 0x00, 0x00, 0x12}),
              std::make_pair(true, ByteList{0x0A, 0x31, 0x1A, 0x00, 0x00}));
    EXPECT_EQ(Cmd::checkNormalTestEndReport({0x0A, 0x31, 0x1E, 0x62, 0x09, 0x00}),
              std::make_pair(false, ByteList{0x0A, 0x31, 0x1E, 0x62, 0x09}));
    EXPECT_EQ(Cmd::checkNormalTestEndReport({0x0A}), std::make_pair(false, ByteList{0x0A}));
}

// Each check builds the command from its arguments and then compares the reply. Out-of-range
// arguments fail whatever the reply holds, as in the carrier case with an empty reply and the hop
// case with time 11.
TEST(Rf24gCommand, PerCommandChecksRebuildTheCommand)
{
    const ByteList hop_reply{0x0A, 0x31, 0x1C, 0xB0, 0x09, 0x62, 0x09,
                             0x00, 0x01, 0x00, 0xE8, 0x03, 0x00};
    const ByteList tx_reply{0x0A, 0x31, 0x1E, 0x8A, 0x09, 0xE8, 0x03, 0x07, 0x02, 0x00};
    const struct
    {
        const char *name;
        bool result;
        bool expected;
    } cases[] = {
        {"start", Cmd::checkStartCmdReport({0x0A, 0x31, 0x1A, 0x01, 0x00, 0x33}), true},
        {"start to end reply", Cmd::checkStartCmdReport({0x0A, 0x31, 0x1A, 0x00, 0x00}), false},
        {"carrier", Cmd::checkCarrierCmdReport({0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x00}, 0, 0),
         true},
        {"carrier other channel",
         Cmd::checkCarrierCmdReport({0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x00}, 1, 0), false},
        {"carrier out of range", Cmd::checkCarrierCmdReport({}, 79, 0), false},
        {"hop", Cmd::checkHopCmdReport(hop_reply, 0, 78, 45, 0, 0, 1000), true},
        {"hop other count", Cmd::checkHopCmdReport(hop_reply, 0, 78, 45, 0, 0, 999), false},
        {"hop out of range", Cmd::checkHopCmdReport(hop_reply, 0, 78, 45, 0, 11, 1000), false},
        {"rx", Cmd::checkRxCmdReport({0x0A, 0x31, 0x1D, 0x62, 0x09, 0x02, 0x00}, 0, 1), true},
        {"rx short", Cmd::checkRxCmdReport({0x0A, 0x31, 0x1D, 0x62, 0x09, 0x02}, 0, 1), false},
        {"tx", Cmd::checkTxCmdReport(tx_reply, 40, 52, 1, 1000), true},
        {"tx other phy", Cmd::checkTxCmdReport(tx_reply, 40, 52, 0, 1000), false},
        {"tx out of range", Cmd::checkTxCmdReport(tx_reply, 40, 52, 1, 65536), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// Unlike checkAndGetCountReportResult, a matching end reply counts as a match even without count
// bytes. The count is read only when rx is true and both bytes are present; otherwise it is 0.
TEST(Rf24gCommand, TestEndCheckReadsTheCountOnlyForReceive)
{
    const struct
    {
        const char *name;
        ByteList reply;
        bool rx;
        bool match;
        int count;
    } cases[] = {
        {"rx with count", {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8, 0x03}, true, true, 1000},
        {"not rx", {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8, 0x03}, false, true, 0},
        {"rx without count", {0x0A, 0x31, 0x1A, 0x00, 0x00}, true, true, 0},
        {"rx one count byte", {0x0A, 0x31, 0x1A, 0x00, 0x00, 0xE8}, true, true, 0},
        {"mismatch", {0x0A, 0x31, 0x1A, 0x00, 0x01, 0xE8, 0x03}, true, false, 0},
        {"empty", {}, true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cmd::checkTestEndCmdReport(c.reply, c.rx), std::make_pair(c.match, c.count));
    }
}

TEST(Rf24gCommand, ComboItems)
{
    const struct
    {
        const char *name;
        QStringList items;
        int count;
        QString first;
        QString last;
    } cases[] = {
        {"channel", Cmd::getChannelItems(), 79, "2402 MHz", "2480 MHz"},
        {"power", Cmd::getPowItems(), 53, "-45 dbm", "7 dbm"},
        {"phy", Cmd::getPhyItems(), 2, "1M PHY", "2M PHY"},
        {"hop time", Cmd::getHopTimeItems(), 10, "1 s", "10 s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.items.size(), c.count);
        EXPECT_EQ(c.items.first(), c.first);
        EXPECT_EQ(c.items.last(), c.last);
    }
    EXPECT_EQ(Cmd::getChannelItems().at(40), "2442 MHz");
    EXPECT_EQ(Cmd::getPowItems().at(44), "-1 dbm");
    EXPECT_EQ(Cmd::getPowItems().at(45), "0 dbm");
}

TEST(Rf24gCommand, InfoTextsAreEmptyOutOfRange)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {Cmd::getFreqInfoStr(0), "Frequency: 2402 MHz"},
        {Cmd::getFreqInfoStr(78), "Frequency: 2480 MHz"},
        {Cmd::getFreqInfoStr(79), ""},
        {Cmd::getFreqInfoStr(-1), ""},
        {Cmd::getPowInfoStr(0), "Power: -45 dbm"},
        {Cmd::getPowInfoStr(45), "Power: 0 dbm"},
        {Cmd::getPowInfoStr(52), "Power: 7 dbm"},
        {Cmd::getPowInfoStr(53), ""},
        {Cmd::getPowInfoStr(-1), ""},
        {Cmd::GetPhyInfoStr(0), "PHY: 1M"},
        {Cmd::GetPhyInfoStr(1), "PHY: 2M"},
        {Cmd::GetPhyInfoStr(2), ""},
        {Cmd::GetPhyInfoStr(-1), ""},
        {Cmd::getHopTimeInfoStr(1), "Hop Time: 1 s"},
        {Cmd::getHopTimeInfoStr(10), "Hop Time: 10 s"},
        {Cmd::getHopTimeInfoStr(0), ""},
        {Cmd::getTxCountInfoStr(1), "Tx Count: 1"},
        {Cmd::getTxCountInfoStr(65535), "Tx Count: 65535"},
        {Cmd::getTxCountInfoStr(0), ""},
        {Cmd::getTxCountInfoStr(65536), ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

} // namespace
