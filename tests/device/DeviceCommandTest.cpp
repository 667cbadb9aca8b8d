/*
 * Tests DeviceCommand's vendor frames for the device: the request bytes, parsing of the version
 * and MAC replies, the display texts built from them, and unwrapping of HCI events tunnelled under
 * header 0A 30. Replies may carry trailing padding up to a 64-byte report, and the checks ignore
 * it. A failed parse leaves its fields at zero.
 */
#include "rf_test/DeviceCommand.h"
#include "SimChannelFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceCommandTest, RequestsAreTheVendorFrames)
{
    EXPECT_EQ(hexText(DeviceCommand::getDeviceVersionCmd()), "0A 00 01");
    EXPECT_EQ(hexText(DeviceCommand::getDeviceMacCmd()), "0A 35");
    EXPECT_EQ(hexText(DeviceCommand::getReplyPairMacCmd()), "0A 36");
    // buildPackData puts the tunnel header 0A 30 in front of an HCI command.
    EXPECT_EQ(hexText(DeviceCommand::buildPackData(hexBytes("01 03 0C 00"))), "0A 30 01 03 0C 00");
}

struct VersionCase
{
    const char *report;
    bool ok;
    const char *text; // display text of the fields read
};

TEST(DeviceCommandTest, VersionCheckReadsFieldsLittleEndian)
{
    // 11 meaningful bytes plus 53 padding bytes make a full 64-byte report.
    const QString long_valid = "0A 00 01 01 02 34 12 78 56 34 12" + QString(" 5A").repeated(53);
    // After 0A 00 01 come a 1-byte, a 1-byte, a 2-byte and a 4-byte field, the wider ones little
    // endian. So 34 12 reads as 0x1234 and 78 56 34 12 as 0x12345678. The text shows them as
    // 2-2-4-8 hex digits, and all zeros when the parse fails.
    const VersionCase cases[] = {
        {"0A 00 01 01 02 34 12 78 56 34 12", true, "01-02-1234-12345678"},
        {"0A 00 01 FF 00 00 80 EF BE AD DE", true, "FF-00-8000-DEADBEEF"},
        {"0A 00 01 01 02 34 12 78 56 34", false, "00-00-0000-00000000"},    // 10 bytes
        {"0A 00 02 01 02 34 12 78 56 34 12", false, "00-00-0000-00000000"}, // other request
        {"0A 35 01 01 02 34 12 78 56 34 12", false, "00-00-0000-00000000"},
        {"", false, "00-00-0000-00000000"},
    };
    for (const VersionCase &c : cases) {
        const DeviceVersionReport result =
            DeviceCommand::checkDeviceVersionReport(hexBytes(c.report));
        EXPECT_EQ(result.ok, c.ok) << c.report;
        EXPECT_EQ(DeviceCommand::getDeviceVersionStr(result.fields), c.text) << c.report;
    }
    const DeviceVersionReport padded =
        DeviceCommand::checkDeviceVersionReport(hexBytes(long_valid));
    ASSERT_EQ(hexBytes(long_valid).size(), 64u);
    EXPECT_TRUE(padded.ok);
    EXPECT_EQ(DeviceCommand::getDeviceVersionStr(padded.fields), "01-02-1234-12345678");
}

struct MacCase
{
    const char *report;
    bool mac_ok;
    bool pair_ok;
};

TEST(DeviceCommandTest, MacChecksKeepByteOrderAndTellTheGroupsApart)
{
    // The MAC reply is 0A 35 and the pair MAC reply is 0A 36, each followed by six bytes kept in
    // received order. Trailing bytes are ignored, and five MAC bytes are refused.
    const MacCase cases[] = {
        {"0A 35 11 22 33 44 55 66", true, false},          {"0A 36 11 22 33 44 55 66", false, true},
        {"0A 35 11 22 33 44 55 66 00 00 5A", true, false}, {"0A 35 11 22 33 44 55", false, false},
        {"0B 35 11 22 33 44 55 66", false, false},
    };
    for (const MacCase &c : cases) {
        const DeviceMacReport mac = DeviceCommand::checkDeviceMacReport(hexBytes(c.report));
        const DeviceMacReport pair = DeviceCommand::checkReplyPairMacReport(hexBytes(c.report));
        EXPECT_EQ(mac.ok, c.mac_ok) << c.report;
        EXPECT_EQ(pair.ok, c.pair_ok) << c.report;
        // Reads whichever parser should have matched. A failed parse leaves six zero bytes.
        const DeviceMacReport &read = c.mac_ok ? mac : pair;
        EXPECT_EQ(hexText(read.mac), read.ok ? "11 22 33 44 55 66" : "00 00 00 00 00 00")
            << c.report;
    }
}

TEST(DeviceCommandTest, DisplayTextsAreEmptyWhenAnyPartIsMissing)
{
    const ByteList mac = hexBytes("11 22 33 44 55 66");
    const ByteList pair = hexBytes("0A 0B 0C 0D 0E 0F");
    const DeviceInfoTexts full =
        DeviceCommand::getDeviceInfoStrs({1, 2, 0x1234, 0x12345678}, mac, pair);
    EXPECT_EQ(full.version, "01-02-1234-12345678");
    // MAC texts put a space after every byte, including the last.
    EXPECT_EQ(full.mac, "11 22 33 44 55 66 ");
    EXPECT_EQ(full.pair_mac, "0A 0B 0C 0D 0E 0F ");

    struct Incomplete
    {
        std::vector<std::uint32_t> version;
        ByteList mac;
        ByteList pair;
    };
    // Any missing piece empties all three texts: fewer than four version fields, a value too wide
    // for its field (0x100 in a one-byte field, 0x10000 in the two-byte one), an empty MAC, or a
    // pair MAC that is not six bytes.
    const Incomplete cases[] = {
        {{}, mac, pair},
        {{1, 2, 0x1234}, mac, pair},
        {{0x100, 2, 0x1234, 0}, mac, pair}, // a field wider than its place
        {{1, 2, 0x10000, 0}, mac, pair},
        {{1, 2, 3, 4}, {}, pair},
        {{1, 2, 3, 4}, mac, hexBytes("01 02 03 04 05")},
    };
    for (const Incomplete &c : cases) {
        const DeviceInfoTexts texts = DeviceCommand::getDeviceInfoStrs(c.version, c.mac, c.pair);
        EXPECT_TRUE(texts.version.isEmpty() && texts.mac.isEmpty() && texts.pair_mac.isEmpty())
            << texts.version.toStdString() << "|" << texts.mac.toStdString();
    }
}

struct PackCase
{
    const char *report;
    int n;
    const char *payload;
};

TEST(DeviceCommandTest, HciTunnelPayloadIsExactlyNBytesAfterTheHeader)
{
    // The report needs header 0A 30 followed by at least n bytes, and exactly n of them are
    // returned. A short report, a wrong header, n = 0 or a negative n all give an empty result.
    const PackCase cases[] = {
        {"0A 30 04 0E 04 01 03 0C 00", 7, "04 0E 04 01 03 0C 00"},
        {"0A 30 04 0E 04 01 03 0C 00 00 00 5A", 7, "04 0E 04 01 03 0C 00"},
        {"0A 30 04 0E 04 01 03 0C", 7, ""},
        {"0A 31 04 0E 04 01 03 0C 00", 7, ""},
        {"0B 30 04 0E 04 01 03 0C 00", 7, ""},
        {"0A 30 04 0E 06 01 1F 20 00 E8 03", 9, "04 0E 06 01 1F 20 00 E8 03"},
        {"0A 30", 0, ""},
        {"0A 30 01", -1, ""},
    };
    for (const PackCase &c : cases) {
        EXPECT_EQ(hexText(DeviceCommand::checkGetPackData(hexBytes(c.report), c.n)), c.payload)
            << c.report << " n=" << c.n;
    }
}

} // namespace
